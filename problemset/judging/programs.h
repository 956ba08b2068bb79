// Every program of the set's problems as problemset starts it: one of the --tools folder where
// that folder holds it by name, used as it stands; else compiled from its source in its
// language (languages.h) into the store, keyed by the source's bytes, the language's commands,
// the compiler and the headers, so that an unchanged program is compiled once.
#pragma once

#include "core/context.h"

// Fills ctx.programs for every program of ctx.problems; `store` is the store's folder ("" keeps
// nothing past the command). A submission that does not compile, or whose compiler is not on
// this machine, gets its compile_error; any other program's throws std::runtime_error naming it
// (status 1, as a failed build), and a source in no language a PlanError.
void build_programs(Context &ctx, const std::string &store);
