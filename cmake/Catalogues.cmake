# The catalogue files live compressed in catalogues/; the build unpacks them where
# they are needed.
set(PRECIOS_CATALOGUES_DIR "${PROJECT_SOURCE_DIR}/catalogues")

# precios_unpack_catalogue(<name> <destination file>): unpacks catalogues/<name>.mdb.{gz,xz}
# to the destination at build time and appends it to the list PRECIOS_UNPACKED.
function(precios_unpack_catalogue name destination)
    if(EXISTS "${PRECIOS_CATALOGUES_DIR}/${name}.mdb.xz")
        set(source "${PRECIOS_CATALOGUES_DIR}/${name}.mdb.xz")
        set(tool xz)
    else()
        set(source "${PRECIOS_CATALOGUES_DIR}/${name}.mdb.gz")
        set(tool gzip)
    endif()
    get_filename_component(folder "${destination}" DIRECTORY)
    add_custom_command(
        OUTPUT "${destination}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
        COMMAND ${CMAKE_COMMAND} -DTOOL=${tool} -DSOURCE=${source} -DDESTINATION=${destination}
                -P "${PROJECT_SOURCE_DIR}/cmake/Unpack.cmake"
        DEPENDS "${source}"
        COMMENT "Unpacking catalogue ${name}"
        VERBATIM)
    set(PRECIOS_UNPACKED ${PRECIOS_UNPACKED} "${destination}" PARENT_SCOPE)
endfunction()
