# Writes the program folder's ReadMe file, which Help > ReadMe File opens: the README's part for
# the user (from its first section up to "Layout", where the developer's part begins), as plain
# text.
#   cmake -DREADME=<README.md> -DOUT=<ReadMe.txt> -P readme_file.cmake
file(READ "${README}" text)
string(FIND "${text}" "\n## " start)
string(FIND "${text}" "\n## Layout\n" end)
if(start LESS 0 OR end LESS start)
  message(FATAL_ERROR "${README} has no sections before its section \"Layout\"")
endif()
math(EXPR length "${end} - ${start}")
string(SUBSTRING "${text}" ${start} ${length} body)
# Plain text: no code marks, each heading underlined.
string(REPLACE "`" "" body "${body}")
string(REGEX REPLACE "\n## ([^\n]+)" "\n\\1\n----------------" body "${body}")
file(WRITE "${OUT}.new" "Varnak\n======\n${body}\n")
# Written only when it changed, so that nothing after it is rebuilt for nothing.
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
