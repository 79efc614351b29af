# Build steps of the class library, run with cmake -P so that each step
# can feed files to the tools' standard streams and check what they did.
#
# Compiling one class (MODE compile):
#   -DCLASS=name -DSOURCE=file.vek -DWORK=dir -DUSES=a.dir|b.dir|...
#   -DVKTRN=path -DVKCM=path
# makes a fresh WORK holding the NAME.dir files of the classes the source
# uses, compiles the source there into NAME.o (vktrn writes CLASSDIR),
# splits CLASSDIR into NAME.dir files (vkcm -s) and writes the class's
# index line into NAME.ndx (vkcm -n). A failed step leaves no product.
#
# Making the class index (MODE index):
#   -DLINES=a.ndx|b.ndx|... -DOUTPUT=file
# joins the index lines, in dependency order, into one file.

cmake_minimum_required(VERSION 3.25)

# Lists come joined by '|', which survives the custom command's arguments.
string(REPLACE "|" ";" USES "${USES}")
string(REPLACE "|" ";" LINES "${LINES}")

function(fail what)
  file(REMOVE "${WORK}/${CLASS}.o" "${WORK}/${CLASS}.dir" "${WORK}/${CLASS}.ndx")
  message(FATAL_ERROR "class ${CLASS}: ${what}")
endfunction()

# Runs a tool in WORK with VEKDIR unset, so that only the classes given
# to this step are visible. Extra arguments go to execute_process.
function(run_tool what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=VEKDIR ${ARGN}
                  WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE status
                  ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    fail("${what} failed (${status}):\n${err}")
  endif()
endfunction()

if(MODE STREQUAL "compile")
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}")
  foreach(dir IN LISTS USES)
    file(COPY "${dir}" DESTINATION "${WORK}")
  endforeach()
  run_tool("vktrn" "${VKTRN}" INPUT_FILE "${SOURCE}" OUTPUT_FILE "${WORK}/${CLASS}.o")
  if(NOT EXISTS "${WORK}/CLASSDIR")
    fail("vktrn wrote no CLASSDIR (is the class public?)")
  endif()
  run_tool("vkcm -s" "${VKCM}" -s -q -f CLASSDIR)
  if(NOT EXISTS "${WORK}/${CLASS}.dir")
    fail("CLASSDIR holds no class ${CLASS}")
  endif()
  run_tool("vkcm -n" "${VKCM}" -n "${CLASS}" -o "${CLASS}.ndx" CLASSDIR)
elseif(MODE STREQUAL "index")
  set(text "")
  foreach(line IN LISTS LINES)
    file(READ "${line}" part)
    string(APPEND text "${part}")
  endforeach()
  file(WRITE "${OUTPUT}.tmp" "${text}")
  file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
else()
  message(FATAL_ERROR "classlib.cmake: unknown MODE '${MODE}'")
endif()
