# The compile options NALL stands for, and for each optional pass of the bytecode optimizer that
# can run on its own the option list that leaves only that pass on: NALL's options less those
# that keep it off (LUMORA_PASS_<pass>_COPT, an option string separated by ";" as the compiler
# reads it, the separators escaped as "\;" so that the string stays one value: expand it
# unquoted in a test's command, or in ENVIRONMENT, where the escapes become ";").
set(LUMORA_NALL_OPTIONS NQOPTIMIZE NINLINING NPSEUDOOP NBCOPT NSCEVAL NLDCTABLE NSWOPT NDUPLPCNTR NSHRINKLVAR
    NLOOPVERSIONING NOBJHDRCACHE NSCHEDULE NPRIVATIZE NDATAFLOW NMMI2JIT NRECOMPILATION NQUICKCOMPILE NQIMPACT
    NCHA NCHAPATCH NDFPRIVATIZE NINLINE_ARRAYCOPY NSCC_CACHE NSEPARATE_RARE_PATH NQCONSTRAINTPROPA NTRIVINLINING
    NQFSESCAPE NIPA NIPA_EA NIPA_ST IPA_PRECISE NBUILTIN NINLINENEW NINLINECAST NQCOMMONING_PUT NRTA
    NEXCEPTION_CHK_XFORM NCHAOPT NLOOPINFO NBBDFSSORT NQDELAYEDINDEX NQDUPREMOVE NNEWDFS NCOLORQUAD NINLINEJSR
    NCUTRAREPATH NCLASSFLOW NQCLSINIT NSPECIALIZED_OPT NPREEXISTENCE NINLINE_ATHROW NQCLASSFLOW_INLINING
    NPROF_THROWCATCH NDOPT)
# switch optimisation (bytecode-level optimisation on); goto elimination and conditional moves;
# the idiom walk's switch-to-table conversion and short-circuit merge (each with the idiom walk
# on, the other rewrite off); method inlining (with the devirtualization by class flow it would
# run between its rounds off: NMI_CLASSFLOW; and with the tail call of vj.Traces.deepTrace kept,
# whose test counts the frames of its recursion: a tail call turned into a jump drops its frame)
set(LUMORA_PASSES swopt gotoelim ldctable sceval inlining)
set(LUMORA_PASS_swopt_OFF NSWOPT NBCOPT)
set(LUMORA_PASS_gotoelim_OFF NBCOPT)
set(LUMORA_PASS_ldctable_OFF NLDCTABLE NPSEUDOOP NBCOPT)
set(LUMORA_PASS_sceval_OFF NSCEVAL NPSEUDOOP NBCOPT)
set(LUMORA_PASS_inlining_OFF NINLINING NBCOPT)
set(LUMORA_PASS_inlining_ADD NMI_CLASSFLOW NMI_TAILREC{vj/Traces}{deepTrace})
# With bytecode-level optimisation on (NBCOPT off) the quadruple optimizer runs its middle steps,
# those that NALL's options leave on with them; class flow on quadruples, whose option
# NQCLASSFLOW is not among NALL's, is switched off as well, so that it does not join the pass.
foreach(pass IN LISTS LUMORA_PASSES)
    set(opts ${LUMORA_NALL_OPTIONS})
    list(REMOVE_ITEM opts ${LUMORA_PASS_${pass}_OFF})
    list(APPEND opts ${LUMORA_PASS_${pass}_ADD})
    if(NBCOPT IN_LIST LUMORA_PASS_${pass}_OFF)
        list(APPEND opts NQCLASSFLOW)
    endif()
    string(JOIN "\\;" LUMORA_PASS_${pass}_COPT ${opts})
endforeach()

# lumora_nall_without(<var> <option>...): NALL's options less the given ones, separated by ';', into
# <var>. NCHA is global (no method restriction switches it back on), so runs with the class
# hierarchy on spell NALL out this way.
function(lumora_nall_without var)
    set(opts ${LUMORA_NALL_OPTIONS})
    list(REMOVE_ITEM opts ${ARGN})
    string(JOIN "\\;" joined ${opts})
    set(${var} "${joined}" PARENT_SCOPE)
endfunction()
# Devirtualization with its guards, guard merging and rare paths: the hierarchy, inlining, the
# bytecode optimizer and class flow on (class flow on quadruples stays off: NQCLASSFLOW).
lumora_nall_without(LUMORA_DEVIRT_COPT NCHA NCHAPATCH NCHAOPT NPREEXISTENCE NSEPARATE_RARE_PATH NCLASSFLOW NINLINING
    NBCOPT)
string(APPEND LUMORA_DEVIRT_COPT "\\;NQCLASSFLOW")
