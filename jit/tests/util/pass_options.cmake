# The compile options NALL stands for, and for each optional pass of the bytecode optimizer that
# can run on its own the option list that leaves only that pass on: NALL's options less those
# that keep it off (LUMORA_PASS_<pass>_COPT, comma-separated).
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
# With bytecode-level optimisation on (NBCOPT off) the quadruple optimizer runs its middle steps:
# every quadruple pass not yet built declines under an option of NALL's but class flow on
# quadruples, whose option NQCLASSFLOW is not among them.
foreach(pass IN LISTS LUMORA_PASSES)
    set(opts ${LUMORA_NALL_OPTIONS})
    list(REMOVE_ITEM opts ${LUMORA_PASS_${pass}_OFF})
    list(APPEND opts ${LUMORA_PASS_${pass}_ADD})
    if(NBCOPT IN_LIST LUMORA_PASS_${pass}_OFF)
        list(APPEND opts NQCLASSFLOW)
    endif()
    string(JOIN "," LUMORA_PASS_${pass}_COPT ${opts})
endforeach()
