# Writes the site's service worker from its template: the list of the site's files, each with its
# SHA-256, and the version they make together (the SHA-256 of that list), so that each build has
# its own cache and a changed file is a new version.
#   cmake -DSITE=DIR -DFILES=a|b|c -DTEMPLATE=service_worker.js -DOUTPUT=FILE -P write_service_worker.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" files "${FILES}")
set(entries "")
foreach(file IN LISTS files)
    file(SHA256 "${SITE}/${file}" sha)
    string(APPEND entries "    { url: '${file}', sha256: '${sha}' },\n")
endforeach()
string(SHA256 version "${entries}")
string(SUBSTRING "${version}" 0 16 version)
file(READ "${TEMPLATE}" text)
string(REPLACE "/* @VERSION@ */ 'unbuilt'" "'${version}'" text "${text}")
string(REPLACE "    /* @FILES@ */\n" "${entries}" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
