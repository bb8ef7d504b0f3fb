# Installation and the Debian package: the interface, the simulated receiver and the launcher in bin/,
# their manual pages (made from --help at build time) in share/man/man1, the systemd service that starts
# the interface full screen on the unit. `cmake --install` installs; CPack (scripts/package) builds the .deb.
include(GNUInstallDirs)

install(TARGETS kvestra kvestra-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The launcher runs the program a software update named, or the installed one beside it.
configure_file(${PROJECT_SOURCE_DIR}/packaging/kvestra-launch.in ${CMAKE_BINARY_DIR}/kvestra-launch @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                WORLD_EXECUTE)
install(PROGRAMS ${CMAKE_BINARY_DIR}/kvestra-launch DESTINATION ${CMAKE_INSTALL_BINDIR})

set(KV_LAUNCHER ${CMAKE_INSTALL_FULL_BINDIR}/kvestra-launch)
configure_file(${PROJECT_SOURCE_DIR}/packaging/kvestra.service.in ${CMAKE_BINARY_DIR}/kvestra.service @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/kvestra.service DESTINATION lib/systemd/system)

# Manual pages from --help and --version (help2man), compressed as Debian keeps them.
find_program(KV_HELP2MAN help2man)
find_program(KV_GZIP gzip)
if(KV_HELP2MAN AND KV_GZIP)
  set(kv_man_pages)
  foreach(page kvestra kvestra-sim kvestra-launch)
    if(page STREQUAL "kvestra")
      set(program $<TARGET_FILE:kvestra>)
      set(depends kvestra)
      set(name "touch interface of the kVestra receiver unit")
    elseif(page STREQUAL "kvestra-sim")
      set(program $<TARGET_FILE:kvestra-sim>)
      set(depends kvestra-sim)
      set(name "simulated kVestra receiver on loopback")
    else()
      set(program ${CMAKE_BINARY_DIR}/kvestra-launch)
      set(depends ${PROJECT_SOURCE_DIR}/packaging/kvestra-launch.in)
      set(name "start the kVestra interface, or the one a software update installed")
    endif()
    set(out ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND sh -c "\"$0\" --no-info --section=1 --name=\"$1\" \"$2\" | \"$3\" -9n > \"$4\""
              ${KV_HELP2MAN} ${name} ${program} ${KV_GZIP} ${out}
      DEPENDS ${depends}
      COMMENT "Manual page ${page}.1"
      VERBATIM)
    list(APPEND kv_man_pages ${out})
  endforeach()
  add_custom_target(kv_man_pages ALL DEPENDS ${kv_man_pages})
  install(FILES ${kv_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "help2man or gzip not found: no manual pages (scripts/deps installs help2man)")
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvestra)
set(CPACK_PACKAGE_VENDOR "kVestra")
set(CPACK_PACKAGE_CONTACT "kVestra operator interface <kvestra@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch operator interface of the kVestra receiver unit")
set(CPACK_PACKAGE_DESCRIPTION
    "Shows and changes every receiver setting through the device, plays and records the receiver's audio and draws the live spectrum and waterfall. Includes the simulated receiver kvestra-sim and the kvestra service that starts the interface full screen on the unit.")
# The service names the launcher by its full path: scripts/package configures with the prefix /usr.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries found by dpkg-shlibdeps (Qt, ALSA, the C++ runtime); the launcher needs bash 5.1 (wait -n with
# process ids), the package's script adduser.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "bash (>= 5.1), adduser")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
