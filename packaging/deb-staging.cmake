# Run by CPack after it has installed into its staging tree, before it packs
# it: what a package has that a plain install does not. Everything is
# compressed as Debian does (gzip -9n: no name, no time stamp). The same
# tree for the Debian and the RPM package, but for where each keeps its
# own: the lintian override, the licence under /usr/share/licenses.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
file(GLOB_RECURSE pages "${root}/*.1")
foreach(file IN LISTS pages ITEMS "${root}/usr/share/doc/kov/changelog")
    execute_process(COMMAND gzip -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# (configure_file, not file(INSTALL), which would add the staging tree's
# DESTDIR a second time)
if(CPACK_GENERATOR STREQUAL RPM)
    configure_file("${CPACK_KOV_SOURCE_DIR}/LICENSE"
                   "${root}/usr/share/licenses/kov/LICENSE" COPYONLY)
else()
    configure_file("${CPACK_KOV_SOURCE_DIR}/packaging/lintian-overrides"
                   "${root}/usr/share/lintian/overrides/kov" COPYONLY)
endif()
# Every mode in the package fixed, whatever the umask of the build and of
# the clone it came from: folders and the tool 0755, everything else 0644.
file(CHMOD_RECURSE "${root}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                           GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD "${root}/usr/bin/kov"
     PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                 GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Every file's time the commit's, as the packages record them: rpm keeps an
# older time as it is (it only lowers later ones to SOURCE_DATE_EPOCH), and
# a build folder's tool or manual page may be older than the last commit.
execute_process(COMMAND find "${root}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
                COMMAND_ERROR_IS_FATAL ANY)
