// Modes of the benchmark program; each prints its figure as the last line.
#pragma once

int BenchConsole(int argc, char** argv);
int BenchCpu(int argc, char** argv);
int BenchFrames(int argc, char** argv);
int BenchLibrary(int argc, char** argv);
int BenchLibretro(int argc, char** argv);
int BenchMix(int argc, char** argv);
int BenchRewind(int argc, char** argv);
int BenchStart(int argc, char** argv);
int BenchState(int argc, char** argv);
