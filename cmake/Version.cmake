# The version is written once, in project(VERSION); the programs' --version, the Windows version
# records and the packages take it from here.
set(LUNAFER_GENERATED_DIR "${PROJECT_BINARY_DIR}/generated")
configure_file(${PROJECT_SOURCE_DIR}/cmake/lunafer_version.h.in ${LUNAFER_GENERATED_DIR}/lunafer_version.h @ONLY)
add_library(lunafer_version INTERFACE)
target_include_directories(lunafer_version INTERFACE ${LUNAFER_GENERATED_DIR})

# A version record for one Windows executable: writes <file name>.version.rc into the generated
# folder, which the executable's own resource script includes.
function(lunafer_version_record file_name description)
    set(LUNAFER_RC_FILE_NAME "${file_name}")
    set(LUNAFER_RC_DESCRIPTION "${description}")
    configure_file(${PROJECT_SOURCE_DIR}/res/version.rc.in ${LUNAFER_GENERATED_DIR}/${file_name}.version.rc @ONLY)
endfunction()
