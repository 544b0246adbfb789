# Run by CPack once it has written the .deb, which it leaves depending on
# where and by whom it was built; here it becomes the same bytes from the
# same commit, rewritten from its three members (debian-binary,
# control.tar.gz, data.tar.xz), the data kept as it is:
# - Installed-Size. CPack sums the sizes of the staged files and folders
#   as the file system gives them, and a folder's size is the file
#   system's own (4096 bytes on ext4, a few dozen on tmpfs): the control
#   file gets the size as dpkg-gencontrol counts it instead, each file its
#   size rounded up to a KiB and each folder and link one KiB, and the
#   control member is packed again as GNU tar and gzip -9n pack it: the
#   commit's time, owned by root, mode 0644, in CPack's order.
# - Each member's mode. CPack gives them those of the files it made for
#   them, and so the builder's umask: 100644 here, as dpkg-deb writes it.
# An ar header is 60 bytes of text: the name, time, owner and group in
# bytes 0 to 39, the mode in 40 to 47, the member's size in 48 to 57, then
# "`\n"; a member of odd size has one byte of padding.
list(FILTER CPACK_PACKAGE_FILES INCLUDE REGEX "\\.deb$")
set(work "${CPACK_TOPLEVEL_DIRECTORY}/deb-archive")
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    file(REMOVE_RECURSE "${work}")
    file(MAKE_DIRECTORY "${work}/data" "${work}/control")
    # the members, each one's header (but for its size) and its bytes
    file(SIZE "${deb}" end)
    set(at 8) # past the archive's "!<arch>\n"
    set(members)
    while(at LESS end)
        file(READ "${deb}" header OFFSET ${at} LIMIT 60)
        string(SUBSTRING "${header}" 0 16 name)
        string(STRIP "${name}" name)
        string(SUBSTRING "${header}" 0 40 head_${name})
        string(SUBSTRING "${header}" 48 10 size)
        string(STRIP "${size}" size)
        math(EXPR content_at "${at} + 60")
        execute_process(COMMAND dd "if=${deb}" "of=${work}/${name}" bs=1 skip=${content_at}
                                count=${size} status=none
                        COMMAND_ERROR_IS_FATAL ANY)
        list(APPEND members "${name}")
        math(EXPR at "${at} + 60 + ${size} + ${size} % 2")
    endwhile()
    if(NOT members STREQUAL "debian-binary;control.tar.gz;data.tar.xz")
        message(FATAL_ERROR "kov: ${deb} holds ${members}, not the members CPack writes")
    endif()

    # the size the package's files take, whatever the file system
    file(ARCHIVE_EXTRACT INPUT "${work}/data.tar.xz" DESTINATION "${work}/data")
    file(GLOB_RECURSE entries LIST_DIRECTORIES true "${work}/data/*")
    set(kib 0)
    foreach(entry IN LISTS entries)
        if(IS_SYMLINK "${entry}" OR IS_DIRECTORY "${entry}")
            math(EXPR kib "${kib} + 1")
        else()
            file(SIZE "${entry}" bytes)
            math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
        endif()
    endforeach()

    # the control file with that size, packed again
    execute_process(COMMAND tar -tzf "${work}/control.tar.gz" OUTPUT_VARIABLE order
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" order "${order}")
    list(REMOVE_ITEM order "")
    file(ARCHIVE_EXTRACT INPUT "${work}/control.tar.gz" DESTINATION "${work}/control")
    file(READ "${work}/control/control" control)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control
           "${control}")
    file(WRITE "${work}/control/control" "${control}")
    execute_process(COMMAND tar -c --format=gnu --no-recursion --owner=0 --group=0
                            --numeric-owner --mode=0644 "--mtime=@$ENV{SOURCE_DATE_EPOCH}"
                            -C "${work}/control" -f - ${order}
                    COMMAND gzip -9n
                    OUTPUT_FILE "${work}/control.tar.gz"
                    COMMAND_ERROR_IS_FATAL ANY)

    # the archive again: each member's header, its size and mode fixed, its
    # bytes, and its padding
    file(WRITE "${work}/archive" "!<arch>\n")
    set(parts "${work}/archive")
    file(WRITE "${work}/pad" "\n")
    foreach(name IN LISTS members)
        file(SIZE "${work}/${name}" size)
        string(LENGTH "${size}" digits)
        math(EXPR spaces "10 - ${digits}")
        string(REPEAT " " ${spaces} padding)
        file(WRITE "${work}/${name}.header" "${head_${name}}100644  ${size}${padding}`\n")
        list(APPEND parts "${work}/${name}.header" "${work}/${name}")
        math(EXPR odd "${size} % 2")
        if(odd)
            list(APPEND parts "${work}/pad")
        endif()
    endforeach()
    execute_process(COMMAND cat ${parts} OUTPUT_FILE "${work}/new.deb" COMMAND_ERROR_IS_FATAL ANY)
    file(RENAME "${work}/new.deb" "${deb}")
    file(REMOVE_RECURSE "${work}")
endforeach()
