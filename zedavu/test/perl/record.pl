# Writes its name and each argument, one a line, to $ZV_PERL_OUT; exits 3.
open(my $out, '>', $ENV{ZV_PERL_OUT}) or die "cannot write: $!";
print $out "$0\n";
print $out "$_\n" for @ARGV;
close($out);
exit 3;
