# cmake -DFROM=STORE -DTO=DIR -P restore_assets.cmake
# Gives every file of the store a copy in DIR with the same bytes. Contents
# are compared, not times, so a changed file newer than the store is written
# again too; a file already equal is not rewritten, and files that only DIR
# has (the player's own) are left alone.
cmake_minimum_required(VERSION 3.21)  # file(COPY_FILE)
file(MAKE_DIRECTORY "${TO}")
file(GLOB files RELATIVE "${FROM}" "${FROM}/*")
foreach(file IN LISTS files)
  file(COPY_FILE "${FROM}/${file}" "${TO}/${file}" ONLY_IF_DIFFERENT)
endforeach()
