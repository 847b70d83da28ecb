# Commands dv_logerror runs in gdb on a failing process. Plain backtraces
# only: the trace is copied into logs, so neither locals nor argument values.
set pagination off
set confirm off
set width 0
set print thread-events off
set print frame-arguments none
info threads
thread apply all bt
