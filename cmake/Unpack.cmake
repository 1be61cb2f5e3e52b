# cmake -DTOOL=gzip|xz -DSOURCE=<packed file> -DDESTINATION=<file> -P Unpack.cmake
execute_process(COMMAND "${TOOL}" -dc "${SOURCE}"
                OUTPUT_FILE "${DESTINATION}.part"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE "${DESTINATION}.part")
    message(FATAL_ERROR "Could not unpack ${SOURCE}")
endif()
file(RENAME "${DESTINATION}.part" "${DESTINATION}")
