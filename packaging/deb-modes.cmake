# Run by CPack once it has written the .deb. CPack gives the archive's three
# members (debian-binary, control.tar.gz, data.tar.xz) the modes of the
# files it made for them, and so the builder's umask; here each one's mode
# field becomes 100644, as dpkg-deb writes it, so that the same commit
# gives the same bytes under any umask. An ar header is 60 bytes of text:
# the mode in bytes 40 to 47, the member's size in 48 to 57; a member of
# odd size has one byte of padding.
file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/mode" "100644  ")
list(FILTER CPACK_PACKAGE_FILES INCLUDE REGEX "\\.deb$")
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    file(SIZE "${deb}" end)
    set(at 8) # past the archive's "!<arch>\n"
    while(at LESS end)
        file(READ "${deb}" header OFFSET ${at} LIMIT 60)
        string(SUBSTRING "${header}" 48 10 size)
        string(STRIP "${size}" size)
        math(EXPR mode_at "${at} + 40")
        execute_process(COMMAND dd "of=${deb}" bs=1 seek=${mode_at} conv=notrunc status=none
                        INPUT_FILE "${CPACK_TOPLEVEL_DIRECTORY}/mode"
                        COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR at "${at} + 60 + ${size} + ${size} % 2")
    endwhile()
endforeach()
