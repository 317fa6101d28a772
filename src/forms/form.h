// The report's forms, by name: the text a person reads, and those other
// programs read. The command line names them; the forms' unit writes them.
#ifndef TIHEDUS_FORM_H
#define TIHEDUS_FORM_H

#include <cstddef>

enum class Form { text, csv, json, jsonl, html };

// Each form's name, in the enum's order: a new form is one more of each.
constexpr const char* formNames[] = {"text", "csv", "json", "jsonl", "html"};
constexpr std::size_t formCount = sizeof formNames / sizeof formNames[0];
static_assert(static_cast<std::size_t>(Form::html) + 1 == formCount, "a name for every form");

constexpr const char* formName(Form form) { return formNames[static_cast<int>(form)]; }

#endif
