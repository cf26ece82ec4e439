# ship_program(TARGET FILE_NAME name DESCRIPTION text): what every program in
# the release zip gets, called by the folder that makes it. Linked stripped
# in every build, so that the tests run on the very bytes that ship, and a
# version resource with the project's version.
function(ship_program target)
    cmake_parse_arguments(ARG "" "FILE_NAME;DESCRIPTION" "" ${ARGN})
    target_link_options(${target} PRIVATE -s)
    add_version_resource(${target} FILE_NAME ${ARG_FILE_NAME} DESCRIPTION ${ARG_DESCRIPTION})
endfunction()
