# Runs help2man on PROGRAM and compresses the page: cmake -DHELP2MAN=... -DGZIP=...
# -DPROGRAM=... -DNAME=... -DINCLUDES=A|B -DCHANGELOG=... -DOUTPUT=PAGE -P help2man.cmake
#
# The page's date is the latest release's in CHANGELOG, not the day of the build, so the
# same source makes the same page. The program runs without DISPLAY or WAYLAND_DISPLAY:
# --help must never need a window system. It runs through a link named as it is
# installed, so that its usage line names it so and not the build folder.

file(STRINGS ${CHANGELOG} trailer REGEX "^ -- .*  " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- .*  " "" release_date "${trailer}")
execute_process(COMMAND date -u -d "${release_date}" +%s OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

string(REPLACE "|" ";" includes "${INCLUDES}")
list(TRANSFORM includes PREPEND --include=)

get_filename_component(program_name ${PROGRAM} NAME)
get_filename_component(work ${OUTPUT} DIRECTORY)
set(bin ${work}/help2man-${program_name})
file(REMOVE_RECURSE ${bin})
file(MAKE_DIRECTORY ${bin})
file(CREATE_LINK ${PROGRAM} ${bin}/${program_name} SYMBOLIC)

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY SOURCE_DATE_EPOCH=${epoch}
          "PATH=${bin}:$ENV{PATH}" ${HELP2MAN} --no-info --name=${NAME} ${includes} --output=${OUTPUT}
          ${program_name} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${bin})
execute_process(COMMAND ${GZIP} -9nf ${OUTPUT} COMMAND_ERROR_IS_FATAL ANY)
