# Copies the repository's run-time text files into the game folder.
# data/config.txt is copied only when the player has none yet; saves/ is only
# ever created, never emptied.
file(MAKE_DIRECTORY ${DST}/saves ${DST}/data ${DST}/font ${DST}/shader)
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*)
foreach(f ${files})
  if(f STREQUAL "data/config.txt" AND EXISTS ${DST}/data/config.txt)
    continue()
  endif()
  get_filename_component(dir ${DST}/${f} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(COPY_FILE ${SRC}/${f} ${DST}/${f} ONLY_IF_DIFFERENT)
endforeach()
set(font /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf)
if(EXISTS ${font})
  file(COPY_FILE ${font} ${DST}/font/arial.ttf ONLY_IF_DIFFERENT)
else()
  message(WARNING "Liberation Sans not found (package fonts-liberation); the game will not start")
endif()
