# Installation, the Debian package and the desktop integration files.
#
# The program reads its catalogue from the folder of its real executable, so it is
# installed in a folder of its own, by default /opt/precios-actualizaciones, and the
# administrator puts Precios_actualizaciones.mdb in that same folder. Nothing here
# installs a catalogue: an upgrade or a removal must never touch the administrator's.
#
# Install components:
#   programa  the executables, at the root of the prefix (the reader helper too);
#   prefijo   bin/ symlinks and share/ (desktop entry, icon, metainfo, licence) inside
#             the prefix, so a plain `cmake --install` never writes outside its prefix;
#   sistema   the same integration at the system's places (/usr/bin symlinks into
#             /opt/precios-actualizaciones, /usr/share/...). Only the Debian package
#             ships it; a plain install leaves it out.

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX "/opt/precios-actualizaciones" CACHE PATH
        "Folder the program is installed in; its catalogue goes there too" FORCE)
endif()

set(PRECIOS_APP_ID "local.precios.PreciosActualizaciones")
# Where the package puts the program: fixed, since the /usr/bin symlinks point there.
set(PRECIOS_PACKAGE_PREFIX "/opt/precios-actualizaciones")
set(PRECIOS_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(PRECIOS_PACKAGING_BINARY_DIR "${PROJECT_BINARY_DIR}/packaging")

# The executables come from src/ui and src/catalogue; any may not exist yet. The commands
# get a symlink in a PATH folder; the helpers are only ever started by the program, from
# its own folder, so they stay there alone.
set(PRECIOS_COMMANDS "")
set(PRECIOS_HELPERS "")
foreach(executable IN ITEMS precios-actualizaciones precios-catalogo precios-lector)
    if(NOT TARGET ${executable})
        message(STATUS "Packaging: no target ${executable} yet; it is left out of the installation")
    elseif(executable STREQUAL "precios-lector")
        list(APPEND PRECIOS_HELPERS ${executable})
    else()
        list(APPEND PRECIOS_COMMANDS ${executable})
    endif()
endforeach()
set(PRECIOS_INSTALLED_EXECUTABLES ${PRECIOS_COMMANDS} ${PRECIOS_HELPERS})

# --- programa ---------------------------------------------------------------------
if(PRECIOS_INSTALLED_EXECUTABLES)
    # Qt's standard set-up gives installed programs a RUNPATH of $ORIGIN and $ORIGIN/../lib;
    # these link only against system libraries, and a library dropped beside them (the
    # catalogue's folder) or in /opt/lib must never be loaded.
    set_target_properties(${PRECIOS_INSTALLED_EXECUTABLES} PROPERTIES INSTALL_RPATH "")
    install(TARGETS ${PRECIOS_INSTALLED_EXECUTABLES}
            RUNTIME DESTINATION . COMPONENT programa)
endif()

# --- symlinks to the executables ----------------------------------------------------
# Made once in the build folder and installed as links. The prefix ones are relative,
# so a DESTDIR or --prefix install stays consistent; the system ones point to the
# package's fixed folder.
foreach(kind IN ITEMS prefijo sistema)
    file(REMOVE_RECURSE "${PRECIOS_PACKAGING_BINARY_DIR}/enlaces/${kind}")
    file(MAKE_DIRECTORY "${PRECIOS_PACKAGING_BINARY_DIR}/enlaces/${kind}")
endforeach()
foreach(executable IN LISTS PRECIOS_COMMANDS)
    file(CREATE_LINK "../${executable}"
         "${PRECIOS_PACKAGING_BINARY_DIR}/enlaces/prefijo/${executable}" SYMBOLIC)
    file(CREATE_LINK "${PRECIOS_PACKAGE_PREFIX}/${executable}"
         "${PRECIOS_PACKAGING_BINARY_DIR}/enlaces/sistema/${executable}" SYMBOLIC)
    install(FILES "${PRECIOS_PACKAGING_BINARY_DIR}/enlaces/prefijo/${executable}"
            DESTINATION bin COMPONENT prefijo)
    install(FILES "${PRECIOS_PACKAGING_BINARY_DIR}/enlaces/sistema/${executable}"
            DESTINATION /usr/bin COMPONENT sistema EXCLUDE_FROM_ALL)
endforeach()

# --- desktop entry, icon, metainfo, licence -------------------------------------------
set(PRECIOS_DESKTOP_FILE "${PRECIOS_PACKAGING_DIR}/${PRECIOS_APP_ID}.desktop")
set(PRECIOS_ICON_FILE "${PRECIOS_PACKAGING_DIR}/${PRECIOS_APP_ID}.svg")
set(PRECIOS_METAINFO_FILE "${PRECIOS_PACKAGING_DIR}/${PRECIOS_APP_ID}.metainfo.xml")

# The package's entry runs the /usr/bin command. A plain install's entry cannot count on
# its bin/ being in PATH, so it gets the executable's absolute path, known only at install
# time (cmake --install --prefix may move it).
set(generated_desktop "${PRECIOS_PACKAGING_BINARY_DIR}/prefijo/${PRECIOS_APP_ID}.desktop")
install(CODE "
    set(precios_desktop_source [[${PRECIOS_DESKTOP_FILE}]])
    set(precios_desktop_output [[${generated_desktop}]])
" COMPONENT prefijo)
install(CODE [[
    file(READ "${precios_desktop_source}" precios_entry)
    set(precios_exec "${CMAKE_INSTALL_PREFIX}/precios-actualizaciones")
    # Desktop entry quoting: inside double quotes, \ " ` $ take a backslash; then the
    # value's own escaping doubles every backslash; % is written %%.
    if(precios_exec MATCHES "[ \t\"'\\\\><~|&;$*?#()`%]")
        string(REPLACE "\\" "\\\\" precios_exec "${precios_exec}")
        string(REPLACE "\"" "\\\"" precios_exec "${precios_exec}")
        string(REPLACE "`" "\\`" precios_exec "${precios_exec}")
        string(REPLACE "$" "\\$" precios_exec "${precios_exec}")
        string(REPLACE "\\" "\\\\" precios_exec "${precios_exec}")
        string(REPLACE "%" "%%" precios_exec "${precios_exec}")
        set(precios_exec "\"${precios_exec}\"")
    endif()
    string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=${precios_exec}" precios_entry "${precios_entry}")
    file(WRITE "${precios_desktop_output}" "${precios_entry}")
    file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
         FILES "${precios_desktop_output}")
]] COMPONENT prefijo)

install(FILES "${PRECIOS_ICON_FILE}"
        DESTINATION share/icons/hicolor/scalable/apps COMPONENT prefijo)
install(FILES "${PRECIOS_METAINFO_FILE}" DESTINATION share/metainfo COMPONENT prefijo)
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE"
        DESTINATION share/doc/precios-actualizaciones COMPONENT prefijo)

# precios-catalogo's manual page; Debian keeps manual pages compressed (gzip -9n, so
# that the package is the same from build to build).
set(PRECIOS_MAN_PAGE "${PROJECT_SOURCE_DIR}/docs/precios-catalogo.1")
set(PRECIOS_MAN_PAGE_GZ "${PRECIOS_PACKAGING_BINARY_DIR}/precios-catalogo.1.gz")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PRECIOS_MAN_PAGE}")
file(MAKE_DIRECTORY "${PRECIOS_PACKAGING_BINARY_DIR}")
execute_process(COMMAND gzip -9nc "${PRECIOS_MAN_PAGE}" OUTPUT_FILE "${PRECIOS_MAN_PAGE_GZ}"
                RESULT_VARIABLE precios_gzip)
if(NOT precios_gzip EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${PRECIOS_MAN_PAGE}")
endif()
install(FILES "${PRECIOS_MAN_PAGE}" DESTINATION share/man/man1 COMPONENT prefijo)
install(FILES "${PRECIOS_MAN_PAGE_GZ}" DESTINATION /usr/share/man/man1 COMPONENT sistema EXCLUDE_FROM_ALL)

install(FILES "${PRECIOS_DESKTOP_FILE}" DESTINATION /usr/share/applications
        COMPONENT sistema EXCLUDE_FROM_ALL)
install(FILES "${PRECIOS_ICON_FILE}" DESTINATION /usr/share/icons/hicolor/scalable/apps
        COMPONENT sistema EXCLUDE_FROM_ALL)
install(FILES "${PRECIOS_METAINFO_FILE}" DESTINATION /usr/share/metainfo
        COMPONENT sistema EXCLUDE_FROM_ALL)
# Debian keeps each package's licence as /usr/share/doc/<package>/copyright.
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION /usr/share/doc/precios-actualizaciones
        RENAME copyright COMPONENT sistema EXCLUDE_FROM_ALL)

# --- the Debian package -------------------------------------------------------------
# `cmake --build <build> --target package` writes precios-actualizaciones_<version>_<arch>.deb
# into the build folder. The package is the program (under /opt) plus the system
# integration, and none of the inside-the-prefix copies.
set(PRECIOS_DEBIAN_MAINTAINER "Los autores de Precios actualizaciones" CACHE STRING
    "Maintainer field of the Debian package (Name <address>)")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "precios-actualizaciones")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Los autores de Precios actualizaciones")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculadora de precios de actualizaciones de programas")
# Debian wants the long description in lines of under 80 columns; CPack indents them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Precios actualizaciones calcula el precio de actualizar un programa a partir"
    "de la familia, el programa, el año y el número de puestos, y el total con"
    "descuento e IVA. Lee los precios de un catálogo de Microsoft Access,"
    "Precios_actualizaciones.mdb, que el administrador coloca en"
    "/opt/precios-actualizaciones; el paquete no instala ningún catálogo."
    ""
    "A Spanish-language desktop calculator for software update prices. It reads"
    "them from Precios_actualizaciones.mdb in /opt/precios-actualizaciones, which"
    "the administrator provides.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX "${PRECIOS_PACKAGE_PREFIX}")
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};programa;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};sistema;/")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PRECIOS_DEBIAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps gives every dependency: the xcb platform plugin the window needs is in
# libqt6gui6 itself on Debian 12.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# `package_source` would otherwise sweep build folders and the repository into the tarball.
set(CPACK_SOURCE_GENERATOR "TXZ")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/\\\\.cache/")

include(CPack)

# --- checks -------------------------------------------------------------------------
if(BUILD_TESTING)
    find_program(PRECIOS_DESKTOP_FILE_VALIDATE desktop-file-validate)
    find_program(PRECIOS_APPSTREAMCLI appstreamcli)
    find_program(PRECIOS_RSVG_CONVERT rsvg-convert)
    find_program(PRECIOS_DPKG_DEB dpkg-deb)

    if(PRECIOS_DESKTOP_FILE_VALIDATE)
        add_test(NAME packaging.desktop_entry
                 COMMAND "${PRECIOS_DESKTOP_FILE_VALIDATE}" "${PRECIOS_DESKTOP_FILE}")
    endif()
    if(PRECIOS_APPSTREAMCLI)
        add_test(NAME packaging.metainfo
                 COMMAND "${PRECIOS_APPSTREAMCLI}" validate --no-net "${PRECIOS_METAINFO_FILE}")
    endif()
    if(PRECIOS_RSVG_CONVERT)
        add_test(NAME packaging.icon
                 COMMAND "${PRECIOS_RSVG_CONVERT}" --width 48 --height 48
                         --output "${PRECIOS_PACKAGING_BINARY_DIR}/icono-48.png"
                         "${PRECIOS_ICON_FILE}")
    endif()
    add_test(NAME packaging.files
             COMMAND bash "${PRECIOS_PACKAGING_DIR}/check-files.sh"
                     "${PRECIOS_PACKAGING_DIR}" "${PROJECT_VERSION}")

    # Installing and packaging need the executables built.
    if(PRECIOS_COMMANDS STREQUAL "precios-actualizaciones;precios-catalogo")
        add_test(NAME packaging.install
                 COMMAND bash "${PRECIOS_PACKAGING_DIR}/check-install.sh"
                         "${PROJECT_BINARY_DIR}" "${PRECIOS_APP_ID}" "${PROJECT_SOURCE_DIR}"
                         ${PRECIOS_HELPERS})
        if(PRECIOS_DPKG_DEB)
            add_test(NAME packaging.debian_package
                     COMMAND bash "${PRECIOS_PACKAGING_DIR}/check-deb.sh"
                             "${PROJECT_BINARY_DIR}" "${PRECIOS_APP_ID}" "${PROJECT_VERSION}"
                             ${PRECIOS_HELPERS})
            # Both install the same build folder; cpack also rebuilds it first.
            set_tests_properties(packaging.install packaging.debian_package
                                 PROPERTIES RESOURCE_LOCK precios_packaging)
        endif()
    endif()
endif()
