# The program's sources for the system being built: every source under src/
# but the entries, less the other system's halves. Where the systems differ a
# subject has a file per system side by side, named after it (TerminalLinux.cpp
# beside TerminalWindows.cpp); everything else is shared.
function(quor_sources root out)
  file(GLOB sources CONFIGURE_DEPENDS
    ${root}/src/*.cpp ${root}/src/review/*.cpp ${root}/src/hostdata/*.cpp ${root}/src/view/*.cpp
    ${root}/src/tui/*.cpp ${root}/src/platform/*.cpp ${root}/src/terminal/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/src/main[A-Za-z]*\\.cpp$")
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "Linux\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "Windows\\.cpp$")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
