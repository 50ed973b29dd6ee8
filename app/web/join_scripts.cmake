# Joins the page's scripts into one, in one strict scope, so that the page keeps no globals of
# its own beyond the program's loader.
set(joined "// Lunafer's page scripts, joined at build time; the sources are named before each part.\n(() => {\n'use strict';\n")
string(REPLACE "|" ";" scripts "${SCRIPTS}")
foreach(script IN LISTS scripts)
    file(READ ${script} text)
    get_filename_component(name ${script} NAME)
    string(APPEND joined "\n// ---- ${name} ----\n${text}")
endforeach()
string(APPEND joined "})();\n")
file(WRITE ${OUTPUT} "${joined}")
