# Answers each line of its input; at the end writes "done" to $ZV_PERL_OUT
# a little later and exits 5.
$| = 1;
while (my $line = <STDIN>) {
    chomp $line;
    print "got:$line\n";
}
select(undef, undef, undef, 0.3);
open(my $out, '>', $ENV{ZV_PERL_OUT}) or die "cannot write: $!";
print $out "done\n";
close($out);
exit 5;
