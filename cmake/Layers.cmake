# The layers of src/ as build targets, each compiled against an include root that holds only its own and
# lower layers' folders, so an include that runs up does not compile:
#   boothwise_kit   src/kit                  Qt Widgets only
#   boothwise_base  src/utils, src/platform  Qt and the system libraries; no kit, nothing of the app
#   boothwise_app   everything else in src/  (include root src/, links the two above)
# Include lines keep their spelling ("kit/X.h", "utils/X.h", "platform/X.h"): a root is a folder in the build
# tree with one symbolic link per source folder it exposes.

# boothwise_include_root(<var> <name> <folder>...): makes the root <name> exposing src/<folder>... and sets
# <var> to its path.
function(boothwise_include_root var name)
    set(root "${PROJECT_BINARY_DIR}/include-roots/${name}")
    file(MAKE_DIRECTORY "${root}")
    foreach(folder IN LISTS ARGN)
        file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/${folder}" "${root}/${folder}" SYMBOLIC)
    endforeach()
    set(${var} "${root}" PARENT_SCOPE)
endfunction()

# The layer of one quoted include as written in a file under src/ or beside a test: kit, base, app, or
# nothing for a header that is not in src/.
function(_boothwise_layer_of_include var include)
    if(include MATCHES "^kit/")
        set(${var} kit PARENT_SCOPE)
    elseif(include MATCHES "^(utils|platform)/")
        set(${var} base PARENT_SCOPE)
    elseif(EXISTS "${PROJECT_SOURCE_DIR}/src/${include}")
        set(${var} app PARENT_SCOPE)
    else()
        set(${var} "" PARENT_SCOPE)
    endif()
endfunction()

# boothwise_layers_of(<var> <file>): the layers (kit, base, app) that <file> includes from, following the
# quoted includes of local headers (beside the file, or under tests/ such as "support/X.h") as well.
function(boothwise_layers_of var file)
    set(pending "${file}")
    set(seen "")
    set(layers "")
    while(pending)
        list(POP_FRONT pending current)
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${current}")
        get_filename_component(dir "${current}" DIRECTORY)
        file(STRINGS "${current}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" include "${line}")
            _boothwise_layer_of_include(layer "${include}")
            if(layer)
                list(APPEND layers ${layer})
            elseif(EXISTS "${dir}/${include}")
                list(APPEND pending "${dir}/${include}")
            elseif(EXISTS "${PROJECT_SOURCE_DIR}/tests/${include}")
                list(APPEND pending "${PROJECT_SOURCE_DIR}/tests/${include}")
            endif()
        endforeach()
    endwhile()
    list(REMOVE_DUPLICATES layers)
    set(${var} "${layers}" PARENT_SCOPE)
endfunction()

# boothwise_link_layers(<target> <file>...): links <target> with the lowest layer targets that serve the
# includes of <file>...: boothwise_app when anything of the app is named (it brings the kit and the base),
# else boothwise_kit and/or boothwise_base.
function(boothwise_link_layers target)
    set(all "")
    foreach(file IN LISTS ARGN)
        boothwise_layers_of(layers "${file}")
        list(APPEND all ${layers})
    endforeach()
    if("app" IN_LIST all)
        target_link_libraries(${target} PRIVATE boothwise_app)
    else()
        if("kit" IN_LIST all)
            target_link_libraries(${target} PRIVATE boothwise_kit)
        endif()
        if("base" IN_LIST all)
            target_link_libraries(${target} PRIVATE boothwise_base)
        endif()
    endif()
endfunction()
