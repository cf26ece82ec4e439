# build/wine-env and build/wine-run: every Windows program the build or its
# tests start runs through them, in the build's own Wine prefix with the
# project's Wine settings (scripts/lib/common.sh), whatever the calling shell
# had set, and on the test desktop's display while it runs.
foreach(wrapper wine-env wine-run)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${wrapper}.in ${CMAKE_BINARY_DIR}/${wrapper} @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
