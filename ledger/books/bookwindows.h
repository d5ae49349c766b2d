#pragma once
// Registers the book windows with the form factory and their built-in
// print templates with the print service.
void register_book_windows();
