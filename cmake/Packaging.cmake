# Installation and the desktop integration files.
#
# The program reads its catalogue from the folder of its real executable. Two layouts:
#
#   its own folder (the default): everything under the prefix, by default
#       /opt/precios-actualizaciones, the executables at its root; the administrator puts
#       Precios_actualizaciones.mdb beside them. A plain `cmake --install` never writes
#       outside its prefix.
#   the system's (PRECIOS_SYSTEM_LAYOUT=ON, as the Debian package is built, prefix /usr):
#       the executables in <prefix>/lib/precios-actualizaciones, links to the commands in
#       <prefix>/bin, the desktop files and manual pages in <prefix>/share. The licence is
#       left to the system's packaging (Debian's copyright file), and so is the
#       catalogue's place in the program's folder (debian/ links it to /etc).
#
# Nothing here installs a catalogue: an upgrade or a removal must never touch the
# administrator's.

option(PRECIOS_SYSTEM_LAYOUT
       "Install as a system package: executables in <prefix>/lib/precios-actualizaciones" OFF)

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND NOT PRECIOS_SYSTEM_LAYOUT)
    set(CMAKE_INSTALL_PREFIX "/opt/precios-actualizaciones" CACHE PATH
        "Folder the program is installed in; its catalogue goes there too" FORCE)
endif()

set(PRECIOS_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(PRECIOS_PACKAGING_BINARY_DIR "${PROJECT_BINARY_DIR}/packaging")
if(PRECIOS_SYSTEM_LAYOUT)
    set(PRECIOS_PROGRAM_DESTINATION "lib/precios-actualizaciones")
else()
    set(PRECIOS_PROGRAM_DESTINATION ".")
endif()

# The executables come from src/ui and src/tools; any may not exist yet. The commands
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

# --- the executables ------------------------------------------------------------------
if(PRECIOS_INSTALLED_EXECUTABLES)
    # Qt's standard set-up gives installed programs a RUNPATH of $ORIGIN and $ORIGIN/../lib;
    # these link only against system libraries, and a library dropped beside them (the
    # catalogue's folder) or in the prefix's lib/ must never be loaded.
    set_target_properties(${PRECIOS_INSTALLED_EXECUTABLES} PROPERTIES INSTALL_RPATH "")
    install(TARGETS ${PRECIOS_INSTALLED_EXECUTABLES}
            RUNTIME DESTINATION "${PRECIOS_PROGRAM_DESTINATION}")
endif()

# --- symlinks to the commands -----------------------------------------------------------
# Made in the build folder and installed as links, relative, so that a DESTDIR or --prefix
# install stays consistent.
file(REMOVE_RECURSE "${PRECIOS_PACKAGING_BINARY_DIR}/enlaces")
file(MAKE_DIRECTORY "${PRECIOS_PACKAGING_BINARY_DIR}/enlaces")
if(PRECIOS_SYSTEM_LAYOUT)
    set(from_bin "../${PRECIOS_PROGRAM_DESTINATION}")
else()
    set(from_bin "..")
endif()
foreach(executable IN LISTS PRECIOS_COMMANDS)
    file(CREATE_LINK "${from_bin}/${executable}"
         "${PRECIOS_PACKAGING_BINARY_DIR}/enlaces/${executable}" SYMBOLIC)
    install(FILES "${PRECIOS_PACKAGING_BINARY_DIR}/enlaces/${executable}" DESTINATION bin)
endforeach()

# --- desktop entry, icon, metainfo, manual pages, licence -------------------------------
set(PRECIOS_DESKTOP_FILE "${PRECIOS_PACKAGING_DIR}/${PRECIOS_APP_ID}.desktop")
set(PRECIOS_ICON_FILE "${PRECIOS_PACKAGING_DIR}/${PRECIOS_APP_ID}.svg")
set(PRECIOS_METAINFO_FILE "${PRECIOS_PACKAGING_DIR}/${PRECIOS_APP_ID}.metainfo.xml")
set(PRECIOS_MANUAL_PAGES "${PROJECT_SOURCE_DIR}/docs/precios-actualizaciones.1"
                         "${PROJECT_SOURCE_DIR}/docs/precios-catalogo.1")

if(PRECIOS_SYSTEM_LAYOUT)
    # The system's bin/ is in PATH: the entry runs the command as written.
    install(FILES "${PRECIOS_DESKTOP_FILE}" DESTINATION share/applications)
else()
    # A folder of its own cannot count on its bin/ being in PATH, so the entry gets the
    # executable's absolute path, known only at install time (cmake --install --prefix
    # may move it).
    set(generated_desktop "${PRECIOS_PACKAGING_BINARY_DIR}/prefijo/${PRECIOS_APP_ID}.desktop")
    install(CODE "
        set(precios_desktop_source [[${PRECIOS_DESKTOP_FILE}]])
        set(precios_desktop_output [[${generated_desktop}]])
    ")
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
    ]])
    install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION share/doc/precios-actualizaciones)
endif()

install(FILES "${PRECIOS_ICON_FILE}" DESTINATION share/icons/hicolor/scalable/apps)
install(FILES "${PRECIOS_METAINFO_FILE}" DESTINATION share/metainfo)
install(FILES ${PRECIOS_MANUAL_PAGES} DESTINATION share/man/man1)

# --- checks -------------------------------------------------------------------------
# The Debian package itself is made by dpkg-buildpackage (debian/) and checked, as root,
# by packaging/test-package.sh.
if(BUILD_TESTING)
    find_program(PRECIOS_DESKTOP_FILE_VALIDATE desktop-file-validate)
    find_program(PRECIOS_APPSTREAMCLI appstreamcli)
    find_program(PRECIOS_RSVG_CONVERT rsvg-convert)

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
                     "${PROJECT_SOURCE_DIR}" "${PROJECT_VERSION}")

    # Installing needs the executables built.
    if(PRECIOS_COMMANDS STREQUAL "precios-actualizaciones;precios-catalogo"
       AND NOT PRECIOS_SYSTEM_LAYOUT)
        add_test(NAME packaging.install
                 COMMAND bash "${PRECIOS_PACKAGING_DIR}/check-install.sh"
                         "${PROJECT_BINARY_DIR}" "${PRECIOS_APP_ID}" "${PROJECT_SOURCE_DIR}"
                         ${PRECIOS_HELPERS})
    endif()
endif()
