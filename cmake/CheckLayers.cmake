# cmake -DSOURCE_DIR=<repository> -P CheckLayers.cmake
# Fails when an include runs up the layers: a file of src/kit/ that includes anything but the kit, or a file
# of src/utils/ or src/platform/ that includes anything but those two (the kit and the app are above them).
# The include roots of the build targets stop most of these from compiling; this also catches the spellings
# that would slip past them (a path with "..", or a header found beside the including file).
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(faults "")

# check_folder(<folder> <allowed-prefix-regex> <what>): every quoted include of the files under src/<folder>
# must start with an allowed prefix and must not climb out with "..".
function(check_folder folder allowed what)
    file(GLOB_RECURSE files "${SOURCE_DIR}/src/${folder}/*.h" "${SOURCE_DIR}/src/${folder}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" include "${line}")
            # A file's own meta-object code, generated next to it, is no dependency.
            if(include MATCHES "^[A-Za-z0-9_]+\\.moc$")
                continue()
            endif()
            if(NOT include MATCHES "${allowed}" OR include MATCHES "(^|/)\\.\\.(/|$)")
                list(APPEND faults "${rel}: \"${include}\" (${what})")
            endif()
        endforeach()
        # The kit and the base layer name no other project library either.
        file(STRINGS "${file}" angled REGEX "^[ \t]*#[ \t]*include[ \t]*<")
        foreach(line IN LISTS angled)
            if(folder STREQUAL "kit" AND line MATCHES "<(pugixml|ZXing|qt6keychain|sqlite3|QtSql|QtNetwork|QtMultimedia|QtPdf)")
                list(APPEND faults "${rel}: ${line} (the kit builds on Qt Widgets only)")
            endif()
        endforeach()
    endforeach()
    set(faults "${faults}" PARENT_SCOPE)
endfunction()

check_folder(kit "^kit/" "the kit includes only the kit")
check_folder(utils "^(utils|platform)/" "utils includes only utils and platform")
check_folder(platform "^(utils|platform)/" "platform includes only utils and platform")

list(LENGTH faults count)
if(count GREATER 0)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "${count} include(s) run up the layers:\n  ${text}")
endif()
message(STATUS "layers: no include runs up")
