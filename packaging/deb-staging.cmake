# Run by CPack after it has installed into its staging tree, before it packs
# it: what a Debian package has that a plain install does not. Everything is
# compressed as Debian does (gzip -9n: no name, no time stamp).
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
file(GLOB_RECURSE pages "${root}/*.1")
foreach(file IN LISTS pages ITEMS "${root}/usr/share/doc/kov/changelog")
    execute_process(COMMAND gzip -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# (configure_file, not file(INSTALL), which would add the staging tree's
# DESTDIR a second time)
configure_file("${CPACK_KOV_SOURCE_DIR}/packaging/lintian-overrides"
               "${root}/usr/share/lintian/overrides/kov" COPYONLY)
