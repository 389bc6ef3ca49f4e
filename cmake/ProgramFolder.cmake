# One program folder per build tree, bin/, holding the console, the editor and
# the link OrvKv that starts the console in its Kv mode: the console finds the
# editor beside itself, and the Kv mode is chosen by the name it was started
# under. `cmake --install` puts the same three in place, with a freedesktop
# menu entry for each.

include(GNUInstallDirs)

set(ORV_PROGRAM_FOLDER ${PROJECT_BINARY_DIR}/bin)
set(orv_programs)
foreach(program OrvVandelL OrvVandelK)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORV_PROGRAM_FOLDER})
    list(APPEND orv_programs ${program})
  endif()
endforeach()

if(TARGET OrvVandelL)
  # A relative link, so that the folder can be moved or copied as a whole.
  add_custom_target(orv_kv_link ALL
    COMMAND ${CMAKE_COMMAND} -E create_symlink OrvVandelL OrvKv
    WORKING_DIRECTORY ${ORV_PROGRAM_FOLDER}
    COMMENT "Linking OrvKv to OrvVandelL"
    VERBATIM)
  add_dependencies(orv_kv_link OrvVandelL)
endif()

if(orv_programs)
  install(TARGETS ${orv_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET OrvVandelL)
  # file(INSTALL) copies a link as a link.
  install(PROGRAMS ${ORV_PROGRAM_FOLDER}/OrvKv DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The menu entries name the programs by their installed path, which is known
# only when installing (cmake --install --prefix may change it).
set(orv_menu_entries)
if(TARGET OrvVandelL)
  list(APPEND orv_menu_entries orv-vandel orv-kv)
endif()
if(TARGET OrvVandelK)
  list(APPEND orv_menu_entries orv-vandel-konfiguration)
endif()
if(orv_menu_entries)
  set(orv_entry_dir ${PROJECT_BINARY_DIR}/packaging)
  install(CODE "
    set(ORV_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    set(entries)
    foreach(entry ${orv_menu_entries})
      configure_file(\"${PROJECT_SOURCE_DIR}/packaging/\${entry}.desktop.in\"
                     \"${orv_entry_dir}/\${entry}.desktop\" @ONLY)
      list(APPEND entries \"${orv_entry_dir}/\${entry}.desktop\")
    endforeach()
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
         TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES \${entries})
  ")
endif()
