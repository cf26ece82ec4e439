# add_version_resource(TARGET FILE_NAME name DESCRIPTION text): gives the
# target's file a VERSIONINFO resource with the project's version, so that
# Windows' file properties show what it is and which release it came from.
function(add_version_resource target)
    cmake_parse_arguments(ARG "" "FILE_NAME;DESCRIPTION" "" ${ARGN})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        set(VERSION_FILE_TYPE VFT_APP)
    else()
        set(VERSION_FILE_TYPE VFT_DLL)
    endif()
    set(VERSION_FILE_NAME ${ARG_FILE_NAME})
    set(VERSION_DESCRIPTION ${ARG_DESCRIPTION})
    get_filename_component(VERSION_INTERNAL_NAME ${ARG_FILE_NAME} NAME_WE)
    set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/version_resource.rc.in ${resource} @ONLY)
    target_sources(${target} PRIVATE ${resource})
endfunction()
