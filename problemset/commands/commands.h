// The commands, each run on its resolved context.
#pragma once

#include "core/context.h"

int run_build(const Context &ctx);
int run_verify(const Context &ctx);
int run_stress(const Context &ctx);
int run_zip(const Context &ctx);
int run_mutants(const Context &ctx);
int run_program(const Context &ctx);
int run_new(const Context &ctx);
int run_report(const Context &ctx);
int run_timelimit(const Context &ctx);
