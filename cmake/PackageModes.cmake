# Run by cpack once it has made the .deb (CPACK_POST_BUILD_SCRIPTS, cmake/Package.cmake). The
# members of the package's ar archive (debian-binary, control.tar.gz, data.tar.gz) carry the modes
# of the files CPack wrote them from, which follow the umask; they are set to rw-r--r--, as dpkg-deb
# writes them, so that the package is the same bytes under any umask. Perl does it in place: it is
# there wherever a package is built (dpkg-shlibdeps is written in it).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND perl -e [=[
    use strict;
    use warnings;
    my $path = shift;
    open(my $f, '+<:raw', $path) or die "$path: $!\n";
    my $size = -s $f;
    my ($magic, $header);
    (read($f, $magic, 8) // 0) == 8 && $magic eq "!<arch>\n" or die "$path: not an ar archive\n";
    # Each member: a 60-byte header (name 16, time 12, owner 6, group 6, mode 8, size 10, "`\n"),
    # then its bytes, padded to an even length.
    my $at = 8;
    while ($at < $size) {
      seek($f, $at, 0) or die "$path: $!\n";
      (read($f, $header, 60) // 0) == 60 && substr($header, 58, 2) eq "`\n"
        or die "$path: a member's header is damaged\n";
      my ($length) = substr($header, 48, 10) =~ /^(\d+) *$/ or die "$path: a member's size is damaged\n";
      seek($f, $at + 40, 0) or die "$path: $!\n";
      print $f sprintf('%-8s', '100644');
      $at += 60 + $length + $length % 2;
    }
    close($f) or die "$path: $!\n";
  ]=] ${package} RESULT_VARIABLE status ERROR_VARIABLE failure)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Cannot set the modes of the members of ${package}: ${failure}")
  endif()
endforeach()
