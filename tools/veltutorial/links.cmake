# The pictures keep their alpha: they are written with libpng's own writer.
target_link_libraries(${tname} PRIVATE PNG::PNG)
