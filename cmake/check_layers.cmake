# Fails when a file outside shell/ includes a header of shell/. The window
# sits on top of the house: the tools, the engines, the command line and the
# common helpers are called by it and never reach back up into it. The
# window's own tests (tests/gui) drive its handles and are part of it.
#
# Run as a script: cmake -DROOT=<checkout> -DSTAMP=<file> -P check_layers.cmake
# It touches STAMP when every file passes.
set(checked_folders common compression tools cli resources tests bench fuzz)
set(patterns)
foreach(folder IN LISTS checked_folders)
  foreach(extension IN ITEMS h hpp c cpp rc)
    list(APPEND patterns ${ROOT}/${folder}/*.${extension})
  endforeach()
endforeach()
file(GLOB_RECURSE files ${patterns})

set(offenders)
foreach(file IN LISTS files)
  file(RELATIVE_PATH relative ${ROOT} ${file})
  if(relative MATCHES "^tests/gui/")
    continue()
  endif()
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]([.]*/)*shell/")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    list(APPEND offenders "  ${relative}: ${line}")
  endforeach()
endforeach()

if(offenders)
  list(JOIN offenders "\n" report)
  message(FATAL_ERROR "Only shell/ and its tests may include a shell/ header; "
    "hand the window's handles down as parameters instead:\n${report}")
endif()
file(TOUCH ${STAMP})
