#pragma once
// Every failure of a command ends in one "ERROR: " line on standard error. Standard error is counted
// as it is written, so that main can keep that rule whatever printed the line (the loader, the
// playback, the command): a status other than 0 with no ERROR line gets one naming the status.
#include <cstdio>

// Puts a counting stream in place of stderr (unbuffered, written straight to descriptor 2, so that
// its lines keep their order with what is written to the descriptor itself). Called once, first thing.
void CountErrorLines();

// "ERROR: " lines written to stderr since CountErrorLines.
unsigned ErrorLinesWritten();

// Marks the start of a command (RunDumpCommand); CommandErrorLines counts the lines since.
void StartCommandErrors();
unsigned CommandErrorLines();

// What an exit status means, for the line main prints when nothing else said why.
const char* ExitStatusText(int status);
