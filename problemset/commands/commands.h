// The commands, each run on its resolved context.
#pragma once

#include "core/context.h"
#include "package/planning.h"
#include "report/report.h"

int run_build(const Context &ctx);
int run_verify(const Context &ctx);
int run_stress(const Context &ctx);
int run_zip(const Context &ctx);
int run_mutants(const Context &ctx);
int run_program(const Context &ctx);
int run_new(const Context &ctx);
int run_report(const Context &ctx);
int run_timelimit(const Context &ctx);

// The packages of `problems` as they stand, checked as verify checks them; nothing is printed or
// kept but the runs. zip asks it too, and writes only what it passes.
// `planned`, when given, is what plan_packages made of them.
VerifyReport verify_packages(const Context &ctx, const std::vector<const Problem *> &problems,
                             const std::vector<Planned> *planned = nullptr);
