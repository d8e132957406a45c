# A program whose entry point is wWinMain or wmain: mingw must be told, MSVC
# finds it by itself. Included by the project and by the benchmark, a project
# of its own.
function(use_wide_entry_point target)
  if(MINGW)
    target_link_options(${target} PRIVATE -municode)
  endif()
endfunction()
