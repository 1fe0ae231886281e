// Long log lines broken into pieces that fit a width, for the status window's log column.
#pragma once
#include <functional>
#include <string>
#include <vector>

// The pieces of text, in order, each no wider than width by measure (a piece that is a single
// character may be wider). A piece ends at its last blank when it has one, else between two
// characters; a UTF-8 character is never split. An empty text is one empty piece.
std::vector<std::string> wrapToWidth(const std::string& text, int width,
                                     const std::function<int(const std::string&)>& measure);
