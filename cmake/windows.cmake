# The Windows build (cmake/mingw-w64-x86_64.cmake): which sources stand in for the Linux ones,
# and the icon and version resource of each program. The Linux halves of the platform layer that
# call POSIX directly are left out; their *_win.cpp counterparts take their place.
set(dolvek_posix_sources
  platform/console.cpp platform/files.cpp platform/http.cpp platform/net.cpp platform/presence_ipc.cpp
  platform/sound.cpp)
set(dolvek_system_suffix _win)

# Windows 7 and later: the APIs the platform layer uses, with Unicode names. mingw's headers
# give localtime_r and M_PI, as glibc's do, only when asked.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN
                        SDL_MAIN_HANDLED _POSIX_THREAD_SAFE_FUNCTIONS=200112L _USE_MATH_DEFINES)
# The C++ and GCC runtimes go into each program; the system DLLs and the libraries' own DLLs
# ship beside them.
add_link_options(-static-libgcc -static-libstdc++)

set(DOLVEK_WINDOWS_ICON "" CACHE FILEPATH "The program icon (.ico) both programs carry")

# Icon and version information for a program; `kind` is "gui" (no console window of its own)
# or "console".
function(dolvek_windows_program target description kind)
  set(DOLVEK_RC_NAME ${target})
  set(DOLVEK_RC_DESCRIPTION ${description})
  set(DOLVEK_RC_ICON_LINE "")
  if(DOLVEK_WINDOWS_ICON)
    set(DOLVEK_RC_ICON_LINE "1 ICON \"${DOLVEK_WINDOWS_ICON}\"")
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/program.rc.in
                 ${CMAKE_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/${target}.rc)
  if(kind STREQUAL "gui")
    target_link_options(${target} PRIVATE -mwindows)
  endif()
endfunction()
