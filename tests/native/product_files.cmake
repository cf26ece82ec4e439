# Finding the product's files by name, wherever their folder keeps them: a
# file that moves to another folder of the product needs no change here.

# The product's own folders: everything of the repository but the tests,
# the build folders and what ships beside the code.
file(GLOB product_entries LIST_DIRECTORIES true ${PRODUCT_ROOT}/*)
set(PRODUCT_FOLDERS "")
foreach(entry ${product_entries})
    get_filename_component(name ${entry} NAME)
    if(IS_DIRECTORY ${entry} AND NOT name MATCHES "^(tests|bench|build.*|dist|demo|docs|release|scripts|cmake|\\..*)$")
        list(APPEND PRODUCT_FOLDERS ${entry})
    endif()
endforeach()

# Every folder of the product that holds a header, and every "include"
# folder (whose headers are named with their subfolder).
set(PRODUCT_INCLUDE_DIRS "")
foreach(folder ${PRODUCT_FOLDERS})
    file(GLOB_RECURSE headers ${folder}/*.h ${folder}/*.inc)
    foreach(header ${headers})
        get_filename_component(dir ${header} DIRECTORY)
        list(APPEND PRODUCT_INCLUDE_DIRS ${dir})
        if(dir MATCHES "^(.*/include)/")
            list(APPEND PRODUCT_INCLUDE_DIRS ${CMAKE_MATCH_1})
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES PRODUCT_INCLUDE_DIRS)

# product_sources(OUT NAME...): the path of each named source file of the
# product; a name found nowhere or twice stops the configuration.
function(product_sources out)
    set(paths "")
    foreach(name ${ARGN})
        set(found "")
        foreach(folder ${PRODUCT_FOLDERS})
            file(GLOB_RECURSE hits ${folder}/${name})
            list(APPEND found ${hits})
        endforeach()
        list(REMOVE_DUPLICATES found)
        list(LENGTH found count)
        if(NOT count EQUAL 1)
            message(FATAL_ERROR "product source ${name}: found ${count} times (${found})")
        endif()
        list(APPEND paths ${found})
    endforeach()
    set(${out} ${paths} PARENT_SCOPE)
endfunction()
