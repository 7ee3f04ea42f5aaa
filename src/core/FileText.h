#pragma once

// Marks a German text that a written file carries as it stands under every window language: a
// title line, a column name, a parameter name of the parameter file. It changes nothing in the
// program; the translation check passes over texts marked so.
#define KV_FILE_TEXT(text) text
