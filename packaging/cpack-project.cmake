# Read by cpack before it packs: the same commit gives the same bytes, from
# any folder and at any time. Every time stamp in the package is that of the
# last commit (CPack honours SOURCE_DATE_EPOCH), or the day of the release
# where there is no git history, unless the caller has set one.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git log -1 --format=%ct
                    WORKING_DIRECTORY "${CPACK_KOV_SOURCE_DIR}"
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(failed OR NOT epoch MATCHES "^[0-9]+$")
        set(epoch 1797897600) # 2026-12-22, the release of 3.0
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
# Nor the umask or the file system: the .deb rewritten once it is written.
set(CPACK_POST_BUILD_SCRIPTS "${CPACK_KOV_SOURCE_DIR}/packaging/deb-archive.cmake")
# No RPM package for a processor that rpm has no name for (x32).
if(CPACK_GENERATOR STREQUAL RPM AND NOT CPACK_RPM_PACKAGE_ARCHITECTURE)
    message(FATAL_ERROR "kov: rpm has no name for ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}: no RPM package")
endif()
