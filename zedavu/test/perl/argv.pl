# Writes each argument, one a line, to $ZV_PERL_OUT.
open(my $out, '>', $ENV{ZV_PERL_OUT}) or die "cannot write: $!";
print $out "$_\n" for @ARGV;
close($out);
