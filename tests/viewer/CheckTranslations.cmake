# Every text of the viewer that goes through translation has its German in the .ts source: lupdate, run on
# a copy of the source over today's code, finds nothing new and nothing unfinished.
#   cmake -DLUPDATE=... -DSOURCES=<src/viewer> -DTS=<.ts> -DWORK=<scratch dir> -P CheckTranslations.cmake
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${TS} NAME)
configure_file(${TS} ${WORK}/${name} COPYONLY)
execute_process(COMMAND ${LUPDATE} -no-obsolete -locations none ${SOURCES} -ts ${WORK}/${name}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "lupdate failed:\n${output}")
endif()
file(READ ${WORK}/${name} updated)
string(REGEX MATCHALL "<source>[^<]*</source>[ \t\r\n]*<translation type=\"unfinished\"" unfinished "${updated}")
list(LENGTH unfinished count)
if(count GREATER 0)
    string(REPLACE ";" "\n" listed "${unfinished}")
    message(FATAL_ERROR "${count} texts have no German in ${TS}:\n${listed}")
endif()
