#!/usr/bin/env bash
# Builds the storage client libstoragemgmt (lsmd, lsmcli and its SMI-S
# plug-in) with the WBEM library it is written on from the source archives
# of ARCHIVES into OUT, once:
#
#   build_libstoragemgmt.sh ARCHIVES OUT
#
# OUT/prefix holds the installed client and OUT/pythonpath the Python path
# it runs with. A later call finds OUT/done and does nothing; tests that ask
# at the same time wait on OUT/lock while one builds. On failure the build's
# output is in OUT/build.log and the status is not 0.
set -euo pipefail
ARCHIVES=$(cd "$1" && pwd)
mkdir -p "$2"
OUT=$(cd "$2" && pwd)
exec 9>"$OUT/lock"
flock 9
[ -e "$OUT/done" ] && exit 0

build() {
  rm -rf "$OUT/src" "$OUT/prefix"
  local src=$OUT/src
  mkdir -p "$src"
  for a in libstoragemgmt pywbem nocasedict nocaselist yamlloader; do
    tar xzf "$(ls "$ARCHIVES/$a"-*.tar.gz | head -1)" -C "$src"
  done
  # The archives come without the version files their own builds write.
  echo '__version__ = "1.6.0"' >"$src/yamlloader/src/yamlloader/_version.py"
  printf 'version = "1.10.0a0.dev30+g3d1e8c3a"\nversion_tuple = (1, 10, 0, "a0", "dev30")\n' \
    >"$src/pywbem/pywbem/_version_scm.py"
  # Debian's python3 first: configure imports pywbem with it.
  export PATH=/usr/bin:/bin:/usr/sbin:/sbin
  export PYTHONPATH=$src/pywbem:$src/yamlloader/src:$src/nocasedict:$src/nocaselist
  cd "$src/libstoragemgmt"
  ./autogen.sh
  PYTHON=/usr/bin/python3 ./configure --prefix="$OUT/prefix" \
    --without-ledmon --without-test --without-mem-leak-test --without-megaraid --without-hpsa \
    --without-arcconf --without-local --without-targetd --without-nfs --without-bash-completion \
    --with-systemdsystemunitdir=no --with-systemd-sysusersdir=no --with-systemd-tmpfilesdir=no
  local jobs
  jobs=$(nproc)
  [ "$jobs" -gt 4 ] && jobs=4
  make -j "$jobs"
  make install
  local site
  site=$(ls -d "$OUT"/prefix/lib/python3*/*-packages | head -1)
  echo "$site:$PYTHONPATH" >"$OUT/pythonpath"
}

if ! (build) >"$OUT/build.log" 2>&1; then
  echo "build_libstoragemgmt.sh: the build failed; see $OUT/build.log" >&2
  exit 1
fi
touch "$OUT/done"
