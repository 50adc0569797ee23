; Lookup switches over evenly spaced keys, each case storing its own int constant into one local
; and every key outside the cases storing -1 (javac would make table switches of most of them).
; Key k stores 3k + 1. The spacing decides whether the switch is dense enough for a table of
; constants: one successor entry per five key values at least, and a range below 1000.
.class public vj/SwitchStrides
.super java/lang/Object

; keys 0, 4, ..., 396: 100 cases, range 397, (100 + 1) * 100 / 397 = 25 entries per 100 values
.method public static every4(I)I
    .limit stack 1
    .limit locals 2
    iload_0
    lookupswitch
        0 : K0
        4 : K1
        8 : K2
        12 : K3
        16 : K4
        20 : K5
        24 : K6
        28 : K7
        32 : K8
        36 : K9
        40 : K10
        44 : K11
        48 : K12
        52 : K13
        56 : K14
        60 : K15
        64 : K16
        68 : K17
        72 : K18
        76 : K19
        80 : K20
        84 : K21
        88 : K22
        92 : K23
        96 : K24
        100 : K25
        104 : K26
        108 : K27
        112 : K28
        116 : K29
        120 : K30
        124 : K31
        128 : K32
        132 : K33
        136 : K34
        140 : K35
        144 : K36
        148 : K37
        152 : K38
        156 : K39
        160 : K40
        164 : K41
        168 : K42
        172 : K43
        176 : K44
        180 : K45
        184 : K46
        188 : K47
        192 : K48
        196 : K49
        200 : K50
        204 : K51
        208 : K52
        212 : K53
        216 : K54
        220 : K55
        224 : K56
        228 : K57
        232 : K58
        236 : K59
        240 : K60
        244 : K61
        248 : K62
        252 : K63
        256 : K64
        260 : K65
        264 : K66
        268 : K67
        272 : K68
        276 : K69
        280 : K70
        284 : K71
        288 : K72
        292 : K73
        296 : K74
        300 : K75
        304 : K76
        308 : K77
        312 : K78
        316 : K79
        320 : K80
        324 : K81
        328 : K82
        332 : K83
        336 : K84
        340 : K85
        344 : K86
        348 : K87
        352 : K88
        356 : K89
        360 : K90
        364 : K91
        368 : K92
        372 : K93
        376 : K94
        380 : K95
        384 : K96
        388 : K97
        392 : K98
        396 : K99
        default : Other
K0:
    sipush 1
    istore_1
    goto Join
K1:
    sipush 13
    istore_1
    goto Join
K2:
    sipush 25
    istore_1
    goto Join
K3:
    sipush 37
    istore_1
    goto Join
K4:
    sipush 49
    istore_1
    goto Join
K5:
    sipush 61
    istore_1
    goto Join
K6:
    sipush 73
    istore_1
    goto Join
K7:
    sipush 85
    istore_1
    goto Join
K8:
    sipush 97
    istore_1
    goto Join
K9:
    sipush 109
    istore_1
    goto Join
K10:
    sipush 121
    istore_1
    goto Join
K11:
    sipush 133
    istore_1
    goto Join
K12:
    sipush 145
    istore_1
    goto Join
K13:
    sipush 157
    istore_1
    goto Join
K14:
    sipush 169
    istore_1
    goto Join
K15:
    sipush 181
    istore_1
    goto Join
K16:
    sipush 193
    istore_1
    goto Join
K17:
    sipush 205
    istore_1
    goto Join
K18:
    sipush 217
    istore_1
    goto Join
K19:
    sipush 229
    istore_1
    goto Join
K20:
    sipush 241
    istore_1
    goto Join
K21:
    sipush 253
    istore_1
    goto Join
K22:
    sipush 265
    istore_1
    goto Join
K23:
    sipush 277
    istore_1
    goto Join
K24:
    sipush 289
    istore_1
    goto Join
K25:
    sipush 301
    istore_1
    goto Join
K26:
    sipush 313
    istore_1
    goto Join
K27:
    sipush 325
    istore_1
    goto Join
K28:
    sipush 337
    istore_1
    goto Join
K29:
    sipush 349
    istore_1
    goto Join
K30:
    sipush 361
    istore_1
    goto Join
K31:
    sipush 373
    istore_1
    goto Join
K32:
    sipush 385
    istore_1
    goto Join
K33:
    sipush 397
    istore_1
    goto Join
K34:
    sipush 409
    istore_1
    goto Join
K35:
    sipush 421
    istore_1
    goto Join
K36:
    sipush 433
    istore_1
    goto Join
K37:
    sipush 445
    istore_1
    goto Join
K38:
    sipush 457
    istore_1
    goto Join
K39:
    sipush 469
    istore_1
    goto Join
K40:
    sipush 481
    istore_1
    goto Join
K41:
    sipush 493
    istore_1
    goto Join
K42:
    sipush 505
    istore_1
    goto Join
K43:
    sipush 517
    istore_1
    goto Join
K44:
    sipush 529
    istore_1
    goto Join
K45:
    sipush 541
    istore_1
    goto Join
K46:
    sipush 553
    istore_1
    goto Join
K47:
    sipush 565
    istore_1
    goto Join
K48:
    sipush 577
    istore_1
    goto Join
K49:
    sipush 589
    istore_1
    goto Join
K50:
    sipush 601
    istore_1
    goto Join
K51:
    sipush 613
    istore_1
    goto Join
K52:
    sipush 625
    istore_1
    goto Join
K53:
    sipush 637
    istore_1
    goto Join
K54:
    sipush 649
    istore_1
    goto Join
K55:
    sipush 661
    istore_1
    goto Join
K56:
    sipush 673
    istore_1
    goto Join
K57:
    sipush 685
    istore_1
    goto Join
K58:
    sipush 697
    istore_1
    goto Join
K59:
    sipush 709
    istore_1
    goto Join
K60:
    sipush 721
    istore_1
    goto Join
K61:
    sipush 733
    istore_1
    goto Join
K62:
    sipush 745
    istore_1
    goto Join
K63:
    sipush 757
    istore_1
    goto Join
K64:
    sipush 769
    istore_1
    goto Join
K65:
    sipush 781
    istore_1
    goto Join
K66:
    sipush 793
    istore_1
    goto Join
K67:
    sipush 805
    istore_1
    goto Join
K68:
    sipush 817
    istore_1
    goto Join
K69:
    sipush 829
    istore_1
    goto Join
K70:
    sipush 841
    istore_1
    goto Join
K71:
    sipush 853
    istore_1
    goto Join
K72:
    sipush 865
    istore_1
    goto Join
K73:
    sipush 877
    istore_1
    goto Join
K74:
    sipush 889
    istore_1
    goto Join
K75:
    sipush 901
    istore_1
    goto Join
K76:
    sipush 913
    istore_1
    goto Join
K77:
    sipush 925
    istore_1
    goto Join
K78:
    sipush 937
    istore_1
    goto Join
K79:
    sipush 949
    istore_1
    goto Join
K80:
    sipush 961
    istore_1
    goto Join
K81:
    sipush 973
    istore_1
    goto Join
K82:
    sipush 985
    istore_1
    goto Join
K83:
    sipush 997
    istore_1
    goto Join
K84:
    sipush 1009
    istore_1
    goto Join
K85:
    sipush 1021
    istore_1
    goto Join
K86:
    sipush 1033
    istore_1
    goto Join
K87:
    sipush 1045
    istore_1
    goto Join
K88:
    sipush 1057
    istore_1
    goto Join
K89:
    sipush 1069
    istore_1
    goto Join
K90:
    sipush 1081
    istore_1
    goto Join
K91:
    sipush 1093
    istore_1
    goto Join
K92:
    sipush 1105
    istore_1
    goto Join
K93:
    sipush 1117
    istore_1
    goto Join
K94:
    sipush 1129
    istore_1
    goto Join
K95:
    sipush 1141
    istore_1
    goto Join
K96:
    sipush 1153
    istore_1
    goto Join
K97:
    sipush 1165
    istore_1
    goto Join
K98:
    sipush 1177
    istore_1
    goto Join
K99:
    sipush 1189
    istore_1
    goto Join
Other:
    iconst_m1
    istore_1
Join:
    iload_1
    ireturn
.end method

; keys 0, 10, ..., 990: 100 cases, range 991, (100 + 1) * 100 / 991 = 10: too sparse
.method public static every10(I)I
    .limit stack 1
    .limit locals 2
    iload_0
    lookupswitch
        0 : K0
        10 : K1
        20 : K2
        30 : K3
        40 : K4
        50 : K5
        60 : K6
        70 : K7
        80 : K8
        90 : K9
        100 : K10
        110 : K11
        120 : K12
        130 : K13
        140 : K14
        150 : K15
        160 : K16
        170 : K17
        180 : K18
        190 : K19
        200 : K20
        210 : K21
        220 : K22
        230 : K23
        240 : K24
        250 : K25
        260 : K26
        270 : K27
        280 : K28
        290 : K29
        300 : K30
        310 : K31
        320 : K32
        330 : K33
        340 : K34
        350 : K35
        360 : K36
        370 : K37
        380 : K38
        390 : K39
        400 : K40
        410 : K41
        420 : K42
        430 : K43
        440 : K44
        450 : K45
        460 : K46
        470 : K47
        480 : K48
        490 : K49
        500 : K50
        510 : K51
        520 : K52
        530 : K53
        540 : K54
        550 : K55
        560 : K56
        570 : K57
        580 : K58
        590 : K59
        600 : K60
        610 : K61
        620 : K62
        630 : K63
        640 : K64
        650 : K65
        660 : K66
        670 : K67
        680 : K68
        690 : K69
        700 : K70
        710 : K71
        720 : K72
        730 : K73
        740 : K74
        750 : K75
        760 : K76
        770 : K77
        780 : K78
        790 : K79
        800 : K80
        810 : K81
        820 : K82
        830 : K83
        840 : K84
        850 : K85
        860 : K86
        870 : K87
        880 : K88
        890 : K89
        900 : K90
        910 : K91
        920 : K92
        930 : K93
        940 : K94
        950 : K95
        960 : K96
        970 : K97
        980 : K98
        990 : K99
        default : Other
K0:
    sipush 1
    istore_1
    goto Join
K1:
    sipush 31
    istore_1
    goto Join
K2:
    sipush 61
    istore_1
    goto Join
K3:
    sipush 91
    istore_1
    goto Join
K4:
    sipush 121
    istore_1
    goto Join
K5:
    sipush 151
    istore_1
    goto Join
K6:
    sipush 181
    istore_1
    goto Join
K7:
    sipush 211
    istore_1
    goto Join
K8:
    sipush 241
    istore_1
    goto Join
K9:
    sipush 271
    istore_1
    goto Join
K10:
    sipush 301
    istore_1
    goto Join
K11:
    sipush 331
    istore_1
    goto Join
K12:
    sipush 361
    istore_1
    goto Join
K13:
    sipush 391
    istore_1
    goto Join
K14:
    sipush 421
    istore_1
    goto Join
K15:
    sipush 451
    istore_1
    goto Join
K16:
    sipush 481
    istore_1
    goto Join
K17:
    sipush 511
    istore_1
    goto Join
K18:
    sipush 541
    istore_1
    goto Join
K19:
    sipush 571
    istore_1
    goto Join
K20:
    sipush 601
    istore_1
    goto Join
K21:
    sipush 631
    istore_1
    goto Join
K22:
    sipush 661
    istore_1
    goto Join
K23:
    sipush 691
    istore_1
    goto Join
K24:
    sipush 721
    istore_1
    goto Join
K25:
    sipush 751
    istore_1
    goto Join
K26:
    sipush 781
    istore_1
    goto Join
K27:
    sipush 811
    istore_1
    goto Join
K28:
    sipush 841
    istore_1
    goto Join
K29:
    sipush 871
    istore_1
    goto Join
K30:
    sipush 901
    istore_1
    goto Join
K31:
    sipush 931
    istore_1
    goto Join
K32:
    sipush 961
    istore_1
    goto Join
K33:
    sipush 991
    istore_1
    goto Join
K34:
    sipush 1021
    istore_1
    goto Join
K35:
    sipush 1051
    istore_1
    goto Join
K36:
    sipush 1081
    istore_1
    goto Join
K37:
    sipush 1111
    istore_1
    goto Join
K38:
    sipush 1141
    istore_1
    goto Join
K39:
    sipush 1171
    istore_1
    goto Join
K40:
    sipush 1201
    istore_1
    goto Join
K41:
    sipush 1231
    istore_1
    goto Join
K42:
    sipush 1261
    istore_1
    goto Join
K43:
    sipush 1291
    istore_1
    goto Join
K44:
    sipush 1321
    istore_1
    goto Join
K45:
    sipush 1351
    istore_1
    goto Join
K46:
    sipush 1381
    istore_1
    goto Join
K47:
    sipush 1411
    istore_1
    goto Join
K48:
    sipush 1441
    istore_1
    goto Join
K49:
    sipush 1471
    istore_1
    goto Join
K50:
    sipush 1501
    istore_1
    goto Join
K51:
    sipush 1531
    istore_1
    goto Join
K52:
    sipush 1561
    istore_1
    goto Join
K53:
    sipush 1591
    istore_1
    goto Join
K54:
    sipush 1621
    istore_1
    goto Join
K55:
    sipush 1651
    istore_1
    goto Join
K56:
    sipush 1681
    istore_1
    goto Join
K57:
    sipush 1711
    istore_1
    goto Join
K58:
    sipush 1741
    istore_1
    goto Join
K59:
    sipush 1771
    istore_1
    goto Join
K60:
    sipush 1801
    istore_1
    goto Join
K61:
    sipush 1831
    istore_1
    goto Join
K62:
    sipush 1861
    istore_1
    goto Join
K63:
    sipush 1891
    istore_1
    goto Join
K64:
    sipush 1921
    istore_1
    goto Join
K65:
    sipush 1951
    istore_1
    goto Join
K66:
    sipush 1981
    istore_1
    goto Join
K67:
    sipush 2011
    istore_1
    goto Join
K68:
    sipush 2041
    istore_1
    goto Join
K69:
    sipush 2071
    istore_1
    goto Join
K70:
    sipush 2101
    istore_1
    goto Join
K71:
    sipush 2131
    istore_1
    goto Join
K72:
    sipush 2161
    istore_1
    goto Join
K73:
    sipush 2191
    istore_1
    goto Join
K74:
    sipush 2221
    istore_1
    goto Join
K75:
    sipush 2251
    istore_1
    goto Join
K76:
    sipush 2281
    istore_1
    goto Join
K77:
    sipush 2311
    istore_1
    goto Join
K78:
    sipush 2341
    istore_1
    goto Join
K79:
    sipush 2371
    istore_1
    goto Join
K80:
    sipush 2401
    istore_1
    goto Join
K81:
    sipush 2431
    istore_1
    goto Join
K82:
    sipush 2461
    istore_1
    goto Join
K83:
    sipush 2491
    istore_1
    goto Join
K84:
    sipush 2521
    istore_1
    goto Join
K85:
    sipush 2551
    istore_1
    goto Join
K86:
    sipush 2581
    istore_1
    goto Join
K87:
    sipush 2611
    istore_1
    goto Join
K88:
    sipush 2641
    istore_1
    goto Join
K89:
    sipush 2671
    istore_1
    goto Join
K90:
    sipush 2701
    istore_1
    goto Join
K91:
    sipush 2731
    istore_1
    goto Join
K92:
    sipush 2761
    istore_1
    goto Join
K93:
    sipush 2791
    istore_1
    goto Join
K94:
    sipush 2821
    istore_1
    goto Join
K95:
    sipush 2851
    istore_1
    goto Join
K96:
    sipush 2881
    istore_1
    goto Join
K97:
    sipush 2911
    istore_1
    goto Join
K98:
    sipush 2941
    istore_1
    goto Join
K99:
    sipush 2971
    istore_1
    goto Join
Other:
    iconst_m1
    istore_1
Join:
    iload_1
    ireturn
.end method

; keys 0, 2, ..., 998: 500 cases, range 999
.method public static every2to998(I)I
    .limit stack 1
    .limit locals 2
    iload_0
    lookupswitch
        0 : K0
        2 : K1
        4 : K2
        6 : K3
        8 : K4
        10 : K5
        12 : K6
        14 : K7
        16 : K8
        18 : K9
        20 : K10
        22 : K11
        24 : K12
        26 : K13
        28 : K14
        30 : K15
        32 : K16
        34 : K17
        36 : K18
        38 : K19
        40 : K20
        42 : K21
        44 : K22
        46 : K23
        48 : K24
        50 : K25
        52 : K26
        54 : K27
        56 : K28
        58 : K29
        60 : K30
        62 : K31
        64 : K32
        66 : K33
        68 : K34
        70 : K35
        72 : K36
        74 : K37
        76 : K38
        78 : K39
        80 : K40
        82 : K41
        84 : K42
        86 : K43
        88 : K44
        90 : K45
        92 : K46
        94 : K47
        96 : K48
        98 : K49
        100 : K50
        102 : K51
        104 : K52
        106 : K53
        108 : K54
        110 : K55
        112 : K56
        114 : K57
        116 : K58
        118 : K59
        120 : K60
        122 : K61
        124 : K62
        126 : K63
        128 : K64
        130 : K65
        132 : K66
        134 : K67
        136 : K68
        138 : K69
        140 : K70
        142 : K71
        144 : K72
        146 : K73
        148 : K74
        150 : K75
        152 : K76
        154 : K77
        156 : K78
        158 : K79
        160 : K80
        162 : K81
        164 : K82
        166 : K83
        168 : K84
        170 : K85
        172 : K86
        174 : K87
        176 : K88
        178 : K89
        180 : K90
        182 : K91
        184 : K92
        186 : K93
        188 : K94
        190 : K95
        192 : K96
        194 : K97
        196 : K98
        198 : K99
        200 : K100
        202 : K101
        204 : K102
        206 : K103
        208 : K104
        210 : K105
        212 : K106
        214 : K107
        216 : K108
        218 : K109
        220 : K110
        222 : K111
        224 : K112
        226 : K113
        228 : K114
        230 : K115
        232 : K116
        234 : K117
        236 : K118
        238 : K119
        240 : K120
        242 : K121
        244 : K122
        246 : K123
        248 : K124
        250 : K125
        252 : K126
        254 : K127
        256 : K128
        258 : K129
        260 : K130
        262 : K131
        264 : K132
        266 : K133
        268 : K134
        270 : K135
        272 : K136
        274 : K137
        276 : K138
        278 : K139
        280 : K140
        282 : K141
        284 : K142
        286 : K143
        288 : K144
        290 : K145
        292 : K146
        294 : K147
        296 : K148
        298 : K149
        300 : K150
        302 : K151
        304 : K152
        306 : K153
        308 : K154
        310 : K155
        312 : K156
        314 : K157
        316 : K158
        318 : K159
        320 : K160
        322 : K161
        324 : K162
        326 : K163
        328 : K164
        330 : K165
        332 : K166
        334 : K167
        336 : K168
        338 : K169
        340 : K170
        342 : K171
        344 : K172
        346 : K173
        348 : K174
        350 : K175
        352 : K176
        354 : K177
        356 : K178
        358 : K179
        360 : K180
        362 : K181
        364 : K182
        366 : K183
        368 : K184
        370 : K185
        372 : K186
        374 : K187
        376 : K188
        378 : K189
        380 : K190
        382 : K191
        384 : K192
        386 : K193
        388 : K194
        390 : K195
        392 : K196
        394 : K197
        396 : K198
        398 : K199
        400 : K200
        402 : K201
        404 : K202
        406 : K203
        408 : K204
        410 : K205
        412 : K206
        414 : K207
        416 : K208
        418 : K209
        420 : K210
        422 : K211
        424 : K212
        426 : K213
        428 : K214
        430 : K215
        432 : K216
        434 : K217
        436 : K218
        438 : K219
        440 : K220
        442 : K221
        444 : K222
        446 : K223
        448 : K224
        450 : K225
        452 : K226
        454 : K227
        456 : K228
        458 : K229
        460 : K230
        462 : K231
        464 : K232
        466 : K233
        468 : K234
        470 : K235
        472 : K236
        474 : K237
        476 : K238
        478 : K239
        480 : K240
        482 : K241
        484 : K242
        486 : K243
        488 : K244
        490 : K245
        492 : K246
        494 : K247
        496 : K248
        498 : K249
        500 : K250
        502 : K251
        504 : K252
        506 : K253
        508 : K254
        510 : K255
        512 : K256
        514 : K257
        516 : K258
        518 : K259
        520 : K260
        522 : K261
        524 : K262
        526 : K263
        528 : K264
        530 : K265
        532 : K266
        534 : K267
        536 : K268
        538 : K269
        540 : K270
        542 : K271
        544 : K272
        546 : K273
        548 : K274
        550 : K275
        552 : K276
        554 : K277
        556 : K278
        558 : K279
        560 : K280
        562 : K281
        564 : K282
        566 : K283
        568 : K284
        570 : K285
        572 : K286
        574 : K287
        576 : K288
        578 : K289
        580 : K290
        582 : K291
        584 : K292
        586 : K293
        588 : K294
        590 : K295
        592 : K296
        594 : K297
        596 : K298
        598 : K299
        600 : K300
        602 : K301
        604 : K302
        606 : K303
        608 : K304
        610 : K305
        612 : K306
        614 : K307
        616 : K308
        618 : K309
        620 : K310
        622 : K311
        624 : K312
        626 : K313
        628 : K314
        630 : K315
        632 : K316
        634 : K317
        636 : K318
        638 : K319
        640 : K320
        642 : K321
        644 : K322
        646 : K323
        648 : K324
        650 : K325
        652 : K326
        654 : K327
        656 : K328
        658 : K329
        660 : K330
        662 : K331
        664 : K332
        666 : K333
        668 : K334
        670 : K335
        672 : K336
        674 : K337
        676 : K338
        678 : K339
        680 : K340
        682 : K341
        684 : K342
        686 : K343
        688 : K344
        690 : K345
        692 : K346
        694 : K347
        696 : K348
        698 : K349
        700 : K350
        702 : K351
        704 : K352
        706 : K353
        708 : K354
        710 : K355
        712 : K356
        714 : K357
        716 : K358
        718 : K359
        720 : K360
        722 : K361
        724 : K362
        726 : K363
        728 : K364
        730 : K365
        732 : K366
        734 : K367
        736 : K368
        738 : K369
        740 : K370
        742 : K371
        744 : K372
        746 : K373
        748 : K374
        750 : K375
        752 : K376
        754 : K377
        756 : K378
        758 : K379
        760 : K380
        762 : K381
        764 : K382
        766 : K383
        768 : K384
        770 : K385
        772 : K386
        774 : K387
        776 : K388
        778 : K389
        780 : K390
        782 : K391
        784 : K392
        786 : K393
        788 : K394
        790 : K395
        792 : K396
        794 : K397
        796 : K398
        798 : K399
        800 : K400
        802 : K401
        804 : K402
        806 : K403
        808 : K404
        810 : K405
        812 : K406
        814 : K407
        816 : K408
        818 : K409
        820 : K410
        822 : K411
        824 : K412
        826 : K413
        828 : K414
        830 : K415
        832 : K416
        834 : K417
        836 : K418
        838 : K419
        840 : K420
        842 : K421
        844 : K422
        846 : K423
        848 : K424
        850 : K425
        852 : K426
        854 : K427
        856 : K428
        858 : K429
        860 : K430
        862 : K431
        864 : K432
        866 : K433
        868 : K434
        870 : K435
        872 : K436
        874 : K437
        876 : K438
        878 : K439
        880 : K440
        882 : K441
        884 : K442
        886 : K443
        888 : K444
        890 : K445
        892 : K446
        894 : K447
        896 : K448
        898 : K449
        900 : K450
        902 : K451
        904 : K452
        906 : K453
        908 : K454
        910 : K455
        912 : K456
        914 : K457
        916 : K458
        918 : K459
        920 : K460
        922 : K461
        924 : K462
        926 : K463
        928 : K464
        930 : K465
        932 : K466
        934 : K467
        936 : K468
        938 : K469
        940 : K470
        942 : K471
        944 : K472
        946 : K473
        948 : K474
        950 : K475
        952 : K476
        954 : K477
        956 : K478
        958 : K479
        960 : K480
        962 : K481
        964 : K482
        966 : K483
        968 : K484
        970 : K485
        972 : K486
        974 : K487
        976 : K488
        978 : K489
        980 : K490
        982 : K491
        984 : K492
        986 : K493
        988 : K494
        990 : K495
        992 : K496
        994 : K497
        996 : K498
        998 : K499
        default : Other
K0:
    sipush 1
    istore_1
    goto Join
K1:
    sipush 7
    istore_1
    goto Join
K2:
    sipush 13
    istore_1
    goto Join
K3:
    sipush 19
    istore_1
    goto Join
K4:
    sipush 25
    istore_1
    goto Join
K5:
    sipush 31
    istore_1
    goto Join
K6:
    sipush 37
    istore_1
    goto Join
K7:
    sipush 43
    istore_1
    goto Join
K8:
    sipush 49
    istore_1
    goto Join
K9:
    sipush 55
    istore_1
    goto Join
K10:
    sipush 61
    istore_1
    goto Join
K11:
    sipush 67
    istore_1
    goto Join
K12:
    sipush 73
    istore_1
    goto Join
K13:
    sipush 79
    istore_1
    goto Join
K14:
    sipush 85
    istore_1
    goto Join
K15:
    sipush 91
    istore_1
    goto Join
K16:
    sipush 97
    istore_1
    goto Join
K17:
    sipush 103
    istore_1
    goto Join
K18:
    sipush 109
    istore_1
    goto Join
K19:
    sipush 115
    istore_1
    goto Join
K20:
    sipush 121
    istore_1
    goto Join
K21:
    sipush 127
    istore_1
    goto Join
K22:
    sipush 133
    istore_1
    goto Join
K23:
    sipush 139
    istore_1
    goto Join
K24:
    sipush 145
    istore_1
    goto Join
K25:
    sipush 151
    istore_1
    goto Join
K26:
    sipush 157
    istore_1
    goto Join
K27:
    sipush 163
    istore_1
    goto Join
K28:
    sipush 169
    istore_1
    goto Join
K29:
    sipush 175
    istore_1
    goto Join
K30:
    sipush 181
    istore_1
    goto Join
K31:
    sipush 187
    istore_1
    goto Join
K32:
    sipush 193
    istore_1
    goto Join
K33:
    sipush 199
    istore_1
    goto Join
K34:
    sipush 205
    istore_1
    goto Join
K35:
    sipush 211
    istore_1
    goto Join
K36:
    sipush 217
    istore_1
    goto Join
K37:
    sipush 223
    istore_1
    goto Join
K38:
    sipush 229
    istore_1
    goto Join
K39:
    sipush 235
    istore_1
    goto Join
K40:
    sipush 241
    istore_1
    goto Join
K41:
    sipush 247
    istore_1
    goto Join
K42:
    sipush 253
    istore_1
    goto Join
K43:
    sipush 259
    istore_1
    goto Join
K44:
    sipush 265
    istore_1
    goto Join
K45:
    sipush 271
    istore_1
    goto Join
K46:
    sipush 277
    istore_1
    goto Join
K47:
    sipush 283
    istore_1
    goto Join
K48:
    sipush 289
    istore_1
    goto Join
K49:
    sipush 295
    istore_1
    goto Join
K50:
    sipush 301
    istore_1
    goto Join
K51:
    sipush 307
    istore_1
    goto Join
K52:
    sipush 313
    istore_1
    goto Join
K53:
    sipush 319
    istore_1
    goto Join
K54:
    sipush 325
    istore_1
    goto Join
K55:
    sipush 331
    istore_1
    goto Join
K56:
    sipush 337
    istore_1
    goto Join
K57:
    sipush 343
    istore_1
    goto Join
K58:
    sipush 349
    istore_1
    goto Join
K59:
    sipush 355
    istore_1
    goto Join
K60:
    sipush 361
    istore_1
    goto Join
K61:
    sipush 367
    istore_1
    goto Join
K62:
    sipush 373
    istore_1
    goto Join
K63:
    sipush 379
    istore_1
    goto Join
K64:
    sipush 385
    istore_1
    goto Join
K65:
    sipush 391
    istore_1
    goto Join
K66:
    sipush 397
    istore_1
    goto Join
K67:
    sipush 403
    istore_1
    goto Join
K68:
    sipush 409
    istore_1
    goto Join
K69:
    sipush 415
    istore_1
    goto Join
K70:
    sipush 421
    istore_1
    goto Join
K71:
    sipush 427
    istore_1
    goto Join
K72:
    sipush 433
    istore_1
    goto Join
K73:
    sipush 439
    istore_1
    goto Join
K74:
    sipush 445
    istore_1
    goto Join
K75:
    sipush 451
    istore_1
    goto Join
K76:
    sipush 457
    istore_1
    goto Join
K77:
    sipush 463
    istore_1
    goto Join
K78:
    sipush 469
    istore_1
    goto Join
K79:
    sipush 475
    istore_1
    goto Join
K80:
    sipush 481
    istore_1
    goto Join
K81:
    sipush 487
    istore_1
    goto Join
K82:
    sipush 493
    istore_1
    goto Join
K83:
    sipush 499
    istore_1
    goto Join
K84:
    sipush 505
    istore_1
    goto Join
K85:
    sipush 511
    istore_1
    goto Join
K86:
    sipush 517
    istore_1
    goto Join
K87:
    sipush 523
    istore_1
    goto Join
K88:
    sipush 529
    istore_1
    goto Join
K89:
    sipush 535
    istore_1
    goto Join
K90:
    sipush 541
    istore_1
    goto Join
K91:
    sipush 547
    istore_1
    goto Join
K92:
    sipush 553
    istore_1
    goto Join
K93:
    sipush 559
    istore_1
    goto Join
K94:
    sipush 565
    istore_1
    goto Join
K95:
    sipush 571
    istore_1
    goto Join
K96:
    sipush 577
    istore_1
    goto Join
K97:
    sipush 583
    istore_1
    goto Join
K98:
    sipush 589
    istore_1
    goto Join
K99:
    sipush 595
    istore_1
    goto Join
K100:
    sipush 601
    istore_1
    goto Join
K101:
    sipush 607
    istore_1
    goto Join
K102:
    sipush 613
    istore_1
    goto Join
K103:
    sipush 619
    istore_1
    goto Join
K104:
    sipush 625
    istore_1
    goto Join
K105:
    sipush 631
    istore_1
    goto Join
K106:
    sipush 637
    istore_1
    goto Join
K107:
    sipush 643
    istore_1
    goto Join
K108:
    sipush 649
    istore_1
    goto Join
K109:
    sipush 655
    istore_1
    goto Join
K110:
    sipush 661
    istore_1
    goto Join
K111:
    sipush 667
    istore_1
    goto Join
K112:
    sipush 673
    istore_1
    goto Join
K113:
    sipush 679
    istore_1
    goto Join
K114:
    sipush 685
    istore_1
    goto Join
K115:
    sipush 691
    istore_1
    goto Join
K116:
    sipush 697
    istore_1
    goto Join
K117:
    sipush 703
    istore_1
    goto Join
K118:
    sipush 709
    istore_1
    goto Join
K119:
    sipush 715
    istore_1
    goto Join
K120:
    sipush 721
    istore_1
    goto Join
K121:
    sipush 727
    istore_1
    goto Join
K122:
    sipush 733
    istore_1
    goto Join
K123:
    sipush 739
    istore_1
    goto Join
K124:
    sipush 745
    istore_1
    goto Join
K125:
    sipush 751
    istore_1
    goto Join
K126:
    sipush 757
    istore_1
    goto Join
K127:
    sipush 763
    istore_1
    goto Join
K128:
    sipush 769
    istore_1
    goto Join
K129:
    sipush 775
    istore_1
    goto Join
K130:
    sipush 781
    istore_1
    goto Join
K131:
    sipush 787
    istore_1
    goto Join
K132:
    sipush 793
    istore_1
    goto Join
K133:
    sipush 799
    istore_1
    goto Join
K134:
    sipush 805
    istore_1
    goto Join
K135:
    sipush 811
    istore_1
    goto Join
K136:
    sipush 817
    istore_1
    goto Join
K137:
    sipush 823
    istore_1
    goto Join
K138:
    sipush 829
    istore_1
    goto Join
K139:
    sipush 835
    istore_1
    goto Join
K140:
    sipush 841
    istore_1
    goto Join
K141:
    sipush 847
    istore_1
    goto Join
K142:
    sipush 853
    istore_1
    goto Join
K143:
    sipush 859
    istore_1
    goto Join
K144:
    sipush 865
    istore_1
    goto Join
K145:
    sipush 871
    istore_1
    goto Join
K146:
    sipush 877
    istore_1
    goto Join
K147:
    sipush 883
    istore_1
    goto Join
K148:
    sipush 889
    istore_1
    goto Join
K149:
    sipush 895
    istore_1
    goto Join
K150:
    sipush 901
    istore_1
    goto Join
K151:
    sipush 907
    istore_1
    goto Join
K152:
    sipush 913
    istore_1
    goto Join
K153:
    sipush 919
    istore_1
    goto Join
K154:
    sipush 925
    istore_1
    goto Join
K155:
    sipush 931
    istore_1
    goto Join
K156:
    sipush 937
    istore_1
    goto Join
K157:
    sipush 943
    istore_1
    goto Join
K158:
    sipush 949
    istore_1
    goto Join
K159:
    sipush 955
    istore_1
    goto Join
K160:
    sipush 961
    istore_1
    goto Join
K161:
    sipush 967
    istore_1
    goto Join
K162:
    sipush 973
    istore_1
    goto Join
K163:
    sipush 979
    istore_1
    goto Join
K164:
    sipush 985
    istore_1
    goto Join
K165:
    sipush 991
    istore_1
    goto Join
K166:
    sipush 997
    istore_1
    goto Join
K167:
    sipush 1003
    istore_1
    goto Join
K168:
    sipush 1009
    istore_1
    goto Join
K169:
    sipush 1015
    istore_1
    goto Join
K170:
    sipush 1021
    istore_1
    goto Join
K171:
    sipush 1027
    istore_1
    goto Join
K172:
    sipush 1033
    istore_1
    goto Join
K173:
    sipush 1039
    istore_1
    goto Join
K174:
    sipush 1045
    istore_1
    goto Join
K175:
    sipush 1051
    istore_1
    goto Join
K176:
    sipush 1057
    istore_1
    goto Join
K177:
    sipush 1063
    istore_1
    goto Join
K178:
    sipush 1069
    istore_1
    goto Join
K179:
    sipush 1075
    istore_1
    goto Join
K180:
    sipush 1081
    istore_1
    goto Join
K181:
    sipush 1087
    istore_1
    goto Join
K182:
    sipush 1093
    istore_1
    goto Join
K183:
    sipush 1099
    istore_1
    goto Join
K184:
    sipush 1105
    istore_1
    goto Join
K185:
    sipush 1111
    istore_1
    goto Join
K186:
    sipush 1117
    istore_1
    goto Join
K187:
    sipush 1123
    istore_1
    goto Join
K188:
    sipush 1129
    istore_1
    goto Join
K189:
    sipush 1135
    istore_1
    goto Join
K190:
    sipush 1141
    istore_1
    goto Join
K191:
    sipush 1147
    istore_1
    goto Join
K192:
    sipush 1153
    istore_1
    goto Join
K193:
    sipush 1159
    istore_1
    goto Join
K194:
    sipush 1165
    istore_1
    goto Join
K195:
    sipush 1171
    istore_1
    goto Join
K196:
    sipush 1177
    istore_1
    goto Join
K197:
    sipush 1183
    istore_1
    goto Join
K198:
    sipush 1189
    istore_1
    goto Join
K199:
    sipush 1195
    istore_1
    goto Join
K200:
    sipush 1201
    istore_1
    goto Join
K201:
    sipush 1207
    istore_1
    goto Join
K202:
    sipush 1213
    istore_1
    goto Join
K203:
    sipush 1219
    istore_1
    goto Join
K204:
    sipush 1225
    istore_1
    goto Join
K205:
    sipush 1231
    istore_1
    goto Join
K206:
    sipush 1237
    istore_1
    goto Join
K207:
    sipush 1243
    istore_1
    goto Join
K208:
    sipush 1249
    istore_1
    goto Join
K209:
    sipush 1255
    istore_1
    goto Join
K210:
    sipush 1261
    istore_1
    goto Join
K211:
    sipush 1267
    istore_1
    goto Join
K212:
    sipush 1273
    istore_1
    goto Join
K213:
    sipush 1279
    istore_1
    goto Join
K214:
    sipush 1285
    istore_1
    goto Join
K215:
    sipush 1291
    istore_1
    goto Join
K216:
    sipush 1297
    istore_1
    goto Join
K217:
    sipush 1303
    istore_1
    goto Join
K218:
    sipush 1309
    istore_1
    goto Join
K219:
    sipush 1315
    istore_1
    goto Join
K220:
    sipush 1321
    istore_1
    goto Join
K221:
    sipush 1327
    istore_1
    goto Join
K222:
    sipush 1333
    istore_1
    goto Join
K223:
    sipush 1339
    istore_1
    goto Join
K224:
    sipush 1345
    istore_1
    goto Join
K225:
    sipush 1351
    istore_1
    goto Join
K226:
    sipush 1357
    istore_1
    goto Join
K227:
    sipush 1363
    istore_1
    goto Join
K228:
    sipush 1369
    istore_1
    goto Join
K229:
    sipush 1375
    istore_1
    goto Join
K230:
    sipush 1381
    istore_1
    goto Join
K231:
    sipush 1387
    istore_1
    goto Join
K232:
    sipush 1393
    istore_1
    goto Join
K233:
    sipush 1399
    istore_1
    goto Join
K234:
    sipush 1405
    istore_1
    goto Join
K235:
    sipush 1411
    istore_1
    goto Join
K236:
    sipush 1417
    istore_1
    goto Join
K237:
    sipush 1423
    istore_1
    goto Join
K238:
    sipush 1429
    istore_1
    goto Join
K239:
    sipush 1435
    istore_1
    goto Join
K240:
    sipush 1441
    istore_1
    goto Join
K241:
    sipush 1447
    istore_1
    goto Join
K242:
    sipush 1453
    istore_1
    goto Join
K243:
    sipush 1459
    istore_1
    goto Join
K244:
    sipush 1465
    istore_1
    goto Join
K245:
    sipush 1471
    istore_1
    goto Join
K246:
    sipush 1477
    istore_1
    goto Join
K247:
    sipush 1483
    istore_1
    goto Join
K248:
    sipush 1489
    istore_1
    goto Join
K249:
    sipush 1495
    istore_1
    goto Join
K250:
    sipush 1501
    istore_1
    goto Join
K251:
    sipush 1507
    istore_1
    goto Join
K252:
    sipush 1513
    istore_1
    goto Join
K253:
    sipush 1519
    istore_1
    goto Join
K254:
    sipush 1525
    istore_1
    goto Join
K255:
    sipush 1531
    istore_1
    goto Join
K256:
    sipush 1537
    istore_1
    goto Join
K257:
    sipush 1543
    istore_1
    goto Join
K258:
    sipush 1549
    istore_1
    goto Join
K259:
    sipush 1555
    istore_1
    goto Join
K260:
    sipush 1561
    istore_1
    goto Join
K261:
    sipush 1567
    istore_1
    goto Join
K262:
    sipush 1573
    istore_1
    goto Join
K263:
    sipush 1579
    istore_1
    goto Join
K264:
    sipush 1585
    istore_1
    goto Join
K265:
    sipush 1591
    istore_1
    goto Join
K266:
    sipush 1597
    istore_1
    goto Join
K267:
    sipush 1603
    istore_1
    goto Join
K268:
    sipush 1609
    istore_1
    goto Join
K269:
    sipush 1615
    istore_1
    goto Join
K270:
    sipush 1621
    istore_1
    goto Join
K271:
    sipush 1627
    istore_1
    goto Join
K272:
    sipush 1633
    istore_1
    goto Join
K273:
    sipush 1639
    istore_1
    goto Join
K274:
    sipush 1645
    istore_1
    goto Join
K275:
    sipush 1651
    istore_1
    goto Join
K276:
    sipush 1657
    istore_1
    goto Join
K277:
    sipush 1663
    istore_1
    goto Join
K278:
    sipush 1669
    istore_1
    goto Join
K279:
    sipush 1675
    istore_1
    goto Join
K280:
    sipush 1681
    istore_1
    goto Join
K281:
    sipush 1687
    istore_1
    goto Join
K282:
    sipush 1693
    istore_1
    goto Join
K283:
    sipush 1699
    istore_1
    goto Join
K284:
    sipush 1705
    istore_1
    goto Join
K285:
    sipush 1711
    istore_1
    goto Join
K286:
    sipush 1717
    istore_1
    goto Join
K287:
    sipush 1723
    istore_1
    goto Join
K288:
    sipush 1729
    istore_1
    goto Join
K289:
    sipush 1735
    istore_1
    goto Join
K290:
    sipush 1741
    istore_1
    goto Join
K291:
    sipush 1747
    istore_1
    goto Join
K292:
    sipush 1753
    istore_1
    goto Join
K293:
    sipush 1759
    istore_1
    goto Join
K294:
    sipush 1765
    istore_1
    goto Join
K295:
    sipush 1771
    istore_1
    goto Join
K296:
    sipush 1777
    istore_1
    goto Join
K297:
    sipush 1783
    istore_1
    goto Join
K298:
    sipush 1789
    istore_1
    goto Join
K299:
    sipush 1795
    istore_1
    goto Join
K300:
    sipush 1801
    istore_1
    goto Join
K301:
    sipush 1807
    istore_1
    goto Join
K302:
    sipush 1813
    istore_1
    goto Join
K303:
    sipush 1819
    istore_1
    goto Join
K304:
    sipush 1825
    istore_1
    goto Join
K305:
    sipush 1831
    istore_1
    goto Join
K306:
    sipush 1837
    istore_1
    goto Join
K307:
    sipush 1843
    istore_1
    goto Join
K308:
    sipush 1849
    istore_1
    goto Join
K309:
    sipush 1855
    istore_1
    goto Join
K310:
    sipush 1861
    istore_1
    goto Join
K311:
    sipush 1867
    istore_1
    goto Join
K312:
    sipush 1873
    istore_1
    goto Join
K313:
    sipush 1879
    istore_1
    goto Join
K314:
    sipush 1885
    istore_1
    goto Join
K315:
    sipush 1891
    istore_1
    goto Join
K316:
    sipush 1897
    istore_1
    goto Join
K317:
    sipush 1903
    istore_1
    goto Join
K318:
    sipush 1909
    istore_1
    goto Join
K319:
    sipush 1915
    istore_1
    goto Join
K320:
    sipush 1921
    istore_1
    goto Join
K321:
    sipush 1927
    istore_1
    goto Join
K322:
    sipush 1933
    istore_1
    goto Join
K323:
    sipush 1939
    istore_1
    goto Join
K324:
    sipush 1945
    istore_1
    goto Join
K325:
    sipush 1951
    istore_1
    goto Join
K326:
    sipush 1957
    istore_1
    goto Join
K327:
    sipush 1963
    istore_1
    goto Join
K328:
    sipush 1969
    istore_1
    goto Join
K329:
    sipush 1975
    istore_1
    goto Join
K330:
    sipush 1981
    istore_1
    goto Join
K331:
    sipush 1987
    istore_1
    goto Join
K332:
    sipush 1993
    istore_1
    goto Join
K333:
    sipush 1999
    istore_1
    goto Join
K334:
    sipush 2005
    istore_1
    goto Join
K335:
    sipush 2011
    istore_1
    goto Join
K336:
    sipush 2017
    istore_1
    goto Join
K337:
    sipush 2023
    istore_1
    goto Join
K338:
    sipush 2029
    istore_1
    goto Join
K339:
    sipush 2035
    istore_1
    goto Join
K340:
    sipush 2041
    istore_1
    goto Join
K341:
    sipush 2047
    istore_1
    goto Join
K342:
    sipush 2053
    istore_1
    goto Join
K343:
    sipush 2059
    istore_1
    goto Join
K344:
    sipush 2065
    istore_1
    goto Join
K345:
    sipush 2071
    istore_1
    goto Join
K346:
    sipush 2077
    istore_1
    goto Join
K347:
    sipush 2083
    istore_1
    goto Join
K348:
    sipush 2089
    istore_1
    goto Join
K349:
    sipush 2095
    istore_1
    goto Join
K350:
    sipush 2101
    istore_1
    goto Join
K351:
    sipush 2107
    istore_1
    goto Join
K352:
    sipush 2113
    istore_1
    goto Join
K353:
    sipush 2119
    istore_1
    goto Join
K354:
    sipush 2125
    istore_1
    goto Join
K355:
    sipush 2131
    istore_1
    goto Join
K356:
    sipush 2137
    istore_1
    goto Join
K357:
    sipush 2143
    istore_1
    goto Join
K358:
    sipush 2149
    istore_1
    goto Join
K359:
    sipush 2155
    istore_1
    goto Join
K360:
    sipush 2161
    istore_1
    goto Join
K361:
    sipush 2167
    istore_1
    goto Join
K362:
    sipush 2173
    istore_1
    goto Join
K363:
    sipush 2179
    istore_1
    goto Join
K364:
    sipush 2185
    istore_1
    goto Join
K365:
    sipush 2191
    istore_1
    goto Join
K366:
    sipush 2197
    istore_1
    goto Join
K367:
    sipush 2203
    istore_1
    goto Join
K368:
    sipush 2209
    istore_1
    goto Join
K369:
    sipush 2215
    istore_1
    goto Join
K370:
    sipush 2221
    istore_1
    goto Join
K371:
    sipush 2227
    istore_1
    goto Join
K372:
    sipush 2233
    istore_1
    goto Join
K373:
    sipush 2239
    istore_1
    goto Join
K374:
    sipush 2245
    istore_1
    goto Join
K375:
    sipush 2251
    istore_1
    goto Join
K376:
    sipush 2257
    istore_1
    goto Join
K377:
    sipush 2263
    istore_1
    goto Join
K378:
    sipush 2269
    istore_1
    goto Join
K379:
    sipush 2275
    istore_1
    goto Join
K380:
    sipush 2281
    istore_1
    goto Join
K381:
    sipush 2287
    istore_1
    goto Join
K382:
    sipush 2293
    istore_1
    goto Join
K383:
    sipush 2299
    istore_1
    goto Join
K384:
    sipush 2305
    istore_1
    goto Join
K385:
    sipush 2311
    istore_1
    goto Join
K386:
    sipush 2317
    istore_1
    goto Join
K387:
    sipush 2323
    istore_1
    goto Join
K388:
    sipush 2329
    istore_1
    goto Join
K389:
    sipush 2335
    istore_1
    goto Join
K390:
    sipush 2341
    istore_1
    goto Join
K391:
    sipush 2347
    istore_1
    goto Join
K392:
    sipush 2353
    istore_1
    goto Join
K393:
    sipush 2359
    istore_1
    goto Join
K394:
    sipush 2365
    istore_1
    goto Join
K395:
    sipush 2371
    istore_1
    goto Join
K396:
    sipush 2377
    istore_1
    goto Join
K397:
    sipush 2383
    istore_1
    goto Join
K398:
    sipush 2389
    istore_1
    goto Join
K399:
    sipush 2395
    istore_1
    goto Join
K400:
    sipush 2401
    istore_1
    goto Join
K401:
    sipush 2407
    istore_1
    goto Join
K402:
    sipush 2413
    istore_1
    goto Join
K403:
    sipush 2419
    istore_1
    goto Join
K404:
    sipush 2425
    istore_1
    goto Join
K405:
    sipush 2431
    istore_1
    goto Join
K406:
    sipush 2437
    istore_1
    goto Join
K407:
    sipush 2443
    istore_1
    goto Join
K408:
    sipush 2449
    istore_1
    goto Join
K409:
    sipush 2455
    istore_1
    goto Join
K410:
    sipush 2461
    istore_1
    goto Join
K411:
    sipush 2467
    istore_1
    goto Join
K412:
    sipush 2473
    istore_1
    goto Join
K413:
    sipush 2479
    istore_1
    goto Join
K414:
    sipush 2485
    istore_1
    goto Join
K415:
    sipush 2491
    istore_1
    goto Join
K416:
    sipush 2497
    istore_1
    goto Join
K417:
    sipush 2503
    istore_1
    goto Join
K418:
    sipush 2509
    istore_1
    goto Join
K419:
    sipush 2515
    istore_1
    goto Join
K420:
    sipush 2521
    istore_1
    goto Join
K421:
    sipush 2527
    istore_1
    goto Join
K422:
    sipush 2533
    istore_1
    goto Join
K423:
    sipush 2539
    istore_1
    goto Join
K424:
    sipush 2545
    istore_1
    goto Join
K425:
    sipush 2551
    istore_1
    goto Join
K426:
    sipush 2557
    istore_1
    goto Join
K427:
    sipush 2563
    istore_1
    goto Join
K428:
    sipush 2569
    istore_1
    goto Join
K429:
    sipush 2575
    istore_1
    goto Join
K430:
    sipush 2581
    istore_1
    goto Join
K431:
    sipush 2587
    istore_1
    goto Join
K432:
    sipush 2593
    istore_1
    goto Join
K433:
    sipush 2599
    istore_1
    goto Join
K434:
    sipush 2605
    istore_1
    goto Join
K435:
    sipush 2611
    istore_1
    goto Join
K436:
    sipush 2617
    istore_1
    goto Join
K437:
    sipush 2623
    istore_1
    goto Join
K438:
    sipush 2629
    istore_1
    goto Join
K439:
    sipush 2635
    istore_1
    goto Join
K440:
    sipush 2641
    istore_1
    goto Join
K441:
    sipush 2647
    istore_1
    goto Join
K442:
    sipush 2653
    istore_1
    goto Join
K443:
    sipush 2659
    istore_1
    goto Join
K444:
    sipush 2665
    istore_1
    goto Join
K445:
    sipush 2671
    istore_1
    goto Join
K446:
    sipush 2677
    istore_1
    goto Join
K447:
    sipush 2683
    istore_1
    goto Join
K448:
    sipush 2689
    istore_1
    goto Join
K449:
    sipush 2695
    istore_1
    goto Join
K450:
    sipush 2701
    istore_1
    goto Join
K451:
    sipush 2707
    istore_1
    goto Join
K452:
    sipush 2713
    istore_1
    goto Join
K453:
    sipush 2719
    istore_1
    goto Join
K454:
    sipush 2725
    istore_1
    goto Join
K455:
    sipush 2731
    istore_1
    goto Join
K456:
    sipush 2737
    istore_1
    goto Join
K457:
    sipush 2743
    istore_1
    goto Join
K458:
    sipush 2749
    istore_1
    goto Join
K459:
    sipush 2755
    istore_1
    goto Join
K460:
    sipush 2761
    istore_1
    goto Join
K461:
    sipush 2767
    istore_1
    goto Join
K462:
    sipush 2773
    istore_1
    goto Join
K463:
    sipush 2779
    istore_1
    goto Join
K464:
    sipush 2785
    istore_1
    goto Join
K465:
    sipush 2791
    istore_1
    goto Join
K466:
    sipush 2797
    istore_1
    goto Join
K467:
    sipush 2803
    istore_1
    goto Join
K468:
    sipush 2809
    istore_1
    goto Join
K469:
    sipush 2815
    istore_1
    goto Join
K470:
    sipush 2821
    istore_1
    goto Join
K471:
    sipush 2827
    istore_1
    goto Join
K472:
    sipush 2833
    istore_1
    goto Join
K473:
    sipush 2839
    istore_1
    goto Join
K474:
    sipush 2845
    istore_1
    goto Join
K475:
    sipush 2851
    istore_1
    goto Join
K476:
    sipush 2857
    istore_1
    goto Join
K477:
    sipush 2863
    istore_1
    goto Join
K478:
    sipush 2869
    istore_1
    goto Join
K479:
    sipush 2875
    istore_1
    goto Join
K480:
    sipush 2881
    istore_1
    goto Join
K481:
    sipush 2887
    istore_1
    goto Join
K482:
    sipush 2893
    istore_1
    goto Join
K483:
    sipush 2899
    istore_1
    goto Join
K484:
    sipush 2905
    istore_1
    goto Join
K485:
    sipush 2911
    istore_1
    goto Join
K486:
    sipush 2917
    istore_1
    goto Join
K487:
    sipush 2923
    istore_1
    goto Join
K488:
    sipush 2929
    istore_1
    goto Join
K489:
    sipush 2935
    istore_1
    goto Join
K490:
    sipush 2941
    istore_1
    goto Join
K491:
    sipush 2947
    istore_1
    goto Join
K492:
    sipush 2953
    istore_1
    goto Join
K493:
    sipush 2959
    istore_1
    goto Join
K494:
    sipush 2965
    istore_1
    goto Join
K495:
    sipush 2971
    istore_1
    goto Join
K496:
    sipush 2977
    istore_1
    goto Join
K497:
    sipush 2983
    istore_1
    goto Join
K498:
    sipush 2989
    istore_1
    goto Join
K499:
    sipush 2995
    istore_1
    goto Join
Other:
    iconst_m1
    istore_1
Join:
    iload_1
    ireturn
.end method

; keys 0, 2, ..., 1000: 501 cases, range 1001: too wide
.method public static every2to1000(I)I
    .limit stack 1
    .limit locals 2
    iload_0
    lookupswitch
        0 : K0
        2 : K1
        4 : K2
        6 : K3
        8 : K4
        10 : K5
        12 : K6
        14 : K7
        16 : K8
        18 : K9
        20 : K10
        22 : K11
        24 : K12
        26 : K13
        28 : K14
        30 : K15
        32 : K16
        34 : K17
        36 : K18
        38 : K19
        40 : K20
        42 : K21
        44 : K22
        46 : K23
        48 : K24
        50 : K25
        52 : K26
        54 : K27
        56 : K28
        58 : K29
        60 : K30
        62 : K31
        64 : K32
        66 : K33
        68 : K34
        70 : K35
        72 : K36
        74 : K37
        76 : K38
        78 : K39
        80 : K40
        82 : K41
        84 : K42
        86 : K43
        88 : K44
        90 : K45
        92 : K46
        94 : K47
        96 : K48
        98 : K49
        100 : K50
        102 : K51
        104 : K52
        106 : K53
        108 : K54
        110 : K55
        112 : K56
        114 : K57
        116 : K58
        118 : K59
        120 : K60
        122 : K61
        124 : K62
        126 : K63
        128 : K64
        130 : K65
        132 : K66
        134 : K67
        136 : K68
        138 : K69
        140 : K70
        142 : K71
        144 : K72
        146 : K73
        148 : K74
        150 : K75
        152 : K76
        154 : K77
        156 : K78
        158 : K79
        160 : K80
        162 : K81
        164 : K82
        166 : K83
        168 : K84
        170 : K85
        172 : K86
        174 : K87
        176 : K88
        178 : K89
        180 : K90
        182 : K91
        184 : K92
        186 : K93
        188 : K94
        190 : K95
        192 : K96
        194 : K97
        196 : K98
        198 : K99
        200 : K100
        202 : K101
        204 : K102
        206 : K103
        208 : K104
        210 : K105
        212 : K106
        214 : K107
        216 : K108
        218 : K109
        220 : K110
        222 : K111
        224 : K112
        226 : K113
        228 : K114
        230 : K115
        232 : K116
        234 : K117
        236 : K118
        238 : K119
        240 : K120
        242 : K121
        244 : K122
        246 : K123
        248 : K124
        250 : K125
        252 : K126
        254 : K127
        256 : K128
        258 : K129
        260 : K130
        262 : K131
        264 : K132
        266 : K133
        268 : K134
        270 : K135
        272 : K136
        274 : K137
        276 : K138
        278 : K139
        280 : K140
        282 : K141
        284 : K142
        286 : K143
        288 : K144
        290 : K145
        292 : K146
        294 : K147
        296 : K148
        298 : K149
        300 : K150
        302 : K151
        304 : K152
        306 : K153
        308 : K154
        310 : K155
        312 : K156
        314 : K157
        316 : K158
        318 : K159
        320 : K160
        322 : K161
        324 : K162
        326 : K163
        328 : K164
        330 : K165
        332 : K166
        334 : K167
        336 : K168
        338 : K169
        340 : K170
        342 : K171
        344 : K172
        346 : K173
        348 : K174
        350 : K175
        352 : K176
        354 : K177
        356 : K178
        358 : K179
        360 : K180
        362 : K181
        364 : K182
        366 : K183
        368 : K184
        370 : K185
        372 : K186
        374 : K187
        376 : K188
        378 : K189
        380 : K190
        382 : K191
        384 : K192
        386 : K193
        388 : K194
        390 : K195
        392 : K196
        394 : K197
        396 : K198
        398 : K199
        400 : K200
        402 : K201
        404 : K202
        406 : K203
        408 : K204
        410 : K205
        412 : K206
        414 : K207
        416 : K208
        418 : K209
        420 : K210
        422 : K211
        424 : K212
        426 : K213
        428 : K214
        430 : K215
        432 : K216
        434 : K217
        436 : K218
        438 : K219
        440 : K220
        442 : K221
        444 : K222
        446 : K223
        448 : K224
        450 : K225
        452 : K226
        454 : K227
        456 : K228
        458 : K229
        460 : K230
        462 : K231
        464 : K232
        466 : K233
        468 : K234
        470 : K235
        472 : K236
        474 : K237
        476 : K238
        478 : K239
        480 : K240
        482 : K241
        484 : K242
        486 : K243
        488 : K244
        490 : K245
        492 : K246
        494 : K247
        496 : K248
        498 : K249
        500 : K250
        502 : K251
        504 : K252
        506 : K253
        508 : K254
        510 : K255
        512 : K256
        514 : K257
        516 : K258
        518 : K259
        520 : K260
        522 : K261
        524 : K262
        526 : K263
        528 : K264
        530 : K265
        532 : K266
        534 : K267
        536 : K268
        538 : K269
        540 : K270
        542 : K271
        544 : K272
        546 : K273
        548 : K274
        550 : K275
        552 : K276
        554 : K277
        556 : K278
        558 : K279
        560 : K280
        562 : K281
        564 : K282
        566 : K283
        568 : K284
        570 : K285
        572 : K286
        574 : K287
        576 : K288
        578 : K289
        580 : K290
        582 : K291
        584 : K292
        586 : K293
        588 : K294
        590 : K295
        592 : K296
        594 : K297
        596 : K298
        598 : K299
        600 : K300
        602 : K301
        604 : K302
        606 : K303
        608 : K304
        610 : K305
        612 : K306
        614 : K307
        616 : K308
        618 : K309
        620 : K310
        622 : K311
        624 : K312
        626 : K313
        628 : K314
        630 : K315
        632 : K316
        634 : K317
        636 : K318
        638 : K319
        640 : K320
        642 : K321
        644 : K322
        646 : K323
        648 : K324
        650 : K325
        652 : K326
        654 : K327
        656 : K328
        658 : K329
        660 : K330
        662 : K331
        664 : K332
        666 : K333
        668 : K334
        670 : K335
        672 : K336
        674 : K337
        676 : K338
        678 : K339
        680 : K340
        682 : K341
        684 : K342
        686 : K343
        688 : K344
        690 : K345
        692 : K346
        694 : K347
        696 : K348
        698 : K349
        700 : K350
        702 : K351
        704 : K352
        706 : K353
        708 : K354
        710 : K355
        712 : K356
        714 : K357
        716 : K358
        718 : K359
        720 : K360
        722 : K361
        724 : K362
        726 : K363
        728 : K364
        730 : K365
        732 : K366
        734 : K367
        736 : K368
        738 : K369
        740 : K370
        742 : K371
        744 : K372
        746 : K373
        748 : K374
        750 : K375
        752 : K376
        754 : K377
        756 : K378
        758 : K379
        760 : K380
        762 : K381
        764 : K382
        766 : K383
        768 : K384
        770 : K385
        772 : K386
        774 : K387
        776 : K388
        778 : K389
        780 : K390
        782 : K391
        784 : K392
        786 : K393
        788 : K394
        790 : K395
        792 : K396
        794 : K397
        796 : K398
        798 : K399
        800 : K400
        802 : K401
        804 : K402
        806 : K403
        808 : K404
        810 : K405
        812 : K406
        814 : K407
        816 : K408
        818 : K409
        820 : K410
        822 : K411
        824 : K412
        826 : K413
        828 : K414
        830 : K415
        832 : K416
        834 : K417
        836 : K418
        838 : K419
        840 : K420
        842 : K421
        844 : K422
        846 : K423
        848 : K424
        850 : K425
        852 : K426
        854 : K427
        856 : K428
        858 : K429
        860 : K430
        862 : K431
        864 : K432
        866 : K433
        868 : K434
        870 : K435
        872 : K436
        874 : K437
        876 : K438
        878 : K439
        880 : K440
        882 : K441
        884 : K442
        886 : K443
        888 : K444
        890 : K445
        892 : K446
        894 : K447
        896 : K448
        898 : K449
        900 : K450
        902 : K451
        904 : K452
        906 : K453
        908 : K454
        910 : K455
        912 : K456
        914 : K457
        916 : K458
        918 : K459
        920 : K460
        922 : K461
        924 : K462
        926 : K463
        928 : K464
        930 : K465
        932 : K466
        934 : K467
        936 : K468
        938 : K469
        940 : K470
        942 : K471
        944 : K472
        946 : K473
        948 : K474
        950 : K475
        952 : K476
        954 : K477
        956 : K478
        958 : K479
        960 : K480
        962 : K481
        964 : K482
        966 : K483
        968 : K484
        970 : K485
        972 : K486
        974 : K487
        976 : K488
        978 : K489
        980 : K490
        982 : K491
        984 : K492
        986 : K493
        988 : K494
        990 : K495
        992 : K496
        994 : K497
        996 : K498
        998 : K499
        1000 : K500
        default : Other
K0:
    sipush 1
    istore_1
    goto Join
K1:
    sipush 7
    istore_1
    goto Join
K2:
    sipush 13
    istore_1
    goto Join
K3:
    sipush 19
    istore_1
    goto Join
K4:
    sipush 25
    istore_1
    goto Join
K5:
    sipush 31
    istore_1
    goto Join
K6:
    sipush 37
    istore_1
    goto Join
K7:
    sipush 43
    istore_1
    goto Join
K8:
    sipush 49
    istore_1
    goto Join
K9:
    sipush 55
    istore_1
    goto Join
K10:
    sipush 61
    istore_1
    goto Join
K11:
    sipush 67
    istore_1
    goto Join
K12:
    sipush 73
    istore_1
    goto Join
K13:
    sipush 79
    istore_1
    goto Join
K14:
    sipush 85
    istore_1
    goto Join
K15:
    sipush 91
    istore_1
    goto Join
K16:
    sipush 97
    istore_1
    goto Join
K17:
    sipush 103
    istore_1
    goto Join
K18:
    sipush 109
    istore_1
    goto Join
K19:
    sipush 115
    istore_1
    goto Join
K20:
    sipush 121
    istore_1
    goto Join
K21:
    sipush 127
    istore_1
    goto Join
K22:
    sipush 133
    istore_1
    goto Join
K23:
    sipush 139
    istore_1
    goto Join
K24:
    sipush 145
    istore_1
    goto Join
K25:
    sipush 151
    istore_1
    goto Join
K26:
    sipush 157
    istore_1
    goto Join
K27:
    sipush 163
    istore_1
    goto Join
K28:
    sipush 169
    istore_1
    goto Join
K29:
    sipush 175
    istore_1
    goto Join
K30:
    sipush 181
    istore_1
    goto Join
K31:
    sipush 187
    istore_1
    goto Join
K32:
    sipush 193
    istore_1
    goto Join
K33:
    sipush 199
    istore_1
    goto Join
K34:
    sipush 205
    istore_1
    goto Join
K35:
    sipush 211
    istore_1
    goto Join
K36:
    sipush 217
    istore_1
    goto Join
K37:
    sipush 223
    istore_1
    goto Join
K38:
    sipush 229
    istore_1
    goto Join
K39:
    sipush 235
    istore_1
    goto Join
K40:
    sipush 241
    istore_1
    goto Join
K41:
    sipush 247
    istore_1
    goto Join
K42:
    sipush 253
    istore_1
    goto Join
K43:
    sipush 259
    istore_1
    goto Join
K44:
    sipush 265
    istore_1
    goto Join
K45:
    sipush 271
    istore_1
    goto Join
K46:
    sipush 277
    istore_1
    goto Join
K47:
    sipush 283
    istore_1
    goto Join
K48:
    sipush 289
    istore_1
    goto Join
K49:
    sipush 295
    istore_1
    goto Join
K50:
    sipush 301
    istore_1
    goto Join
K51:
    sipush 307
    istore_1
    goto Join
K52:
    sipush 313
    istore_1
    goto Join
K53:
    sipush 319
    istore_1
    goto Join
K54:
    sipush 325
    istore_1
    goto Join
K55:
    sipush 331
    istore_1
    goto Join
K56:
    sipush 337
    istore_1
    goto Join
K57:
    sipush 343
    istore_1
    goto Join
K58:
    sipush 349
    istore_1
    goto Join
K59:
    sipush 355
    istore_1
    goto Join
K60:
    sipush 361
    istore_1
    goto Join
K61:
    sipush 367
    istore_1
    goto Join
K62:
    sipush 373
    istore_1
    goto Join
K63:
    sipush 379
    istore_1
    goto Join
K64:
    sipush 385
    istore_1
    goto Join
K65:
    sipush 391
    istore_1
    goto Join
K66:
    sipush 397
    istore_1
    goto Join
K67:
    sipush 403
    istore_1
    goto Join
K68:
    sipush 409
    istore_1
    goto Join
K69:
    sipush 415
    istore_1
    goto Join
K70:
    sipush 421
    istore_1
    goto Join
K71:
    sipush 427
    istore_1
    goto Join
K72:
    sipush 433
    istore_1
    goto Join
K73:
    sipush 439
    istore_1
    goto Join
K74:
    sipush 445
    istore_1
    goto Join
K75:
    sipush 451
    istore_1
    goto Join
K76:
    sipush 457
    istore_1
    goto Join
K77:
    sipush 463
    istore_1
    goto Join
K78:
    sipush 469
    istore_1
    goto Join
K79:
    sipush 475
    istore_1
    goto Join
K80:
    sipush 481
    istore_1
    goto Join
K81:
    sipush 487
    istore_1
    goto Join
K82:
    sipush 493
    istore_1
    goto Join
K83:
    sipush 499
    istore_1
    goto Join
K84:
    sipush 505
    istore_1
    goto Join
K85:
    sipush 511
    istore_1
    goto Join
K86:
    sipush 517
    istore_1
    goto Join
K87:
    sipush 523
    istore_1
    goto Join
K88:
    sipush 529
    istore_1
    goto Join
K89:
    sipush 535
    istore_1
    goto Join
K90:
    sipush 541
    istore_1
    goto Join
K91:
    sipush 547
    istore_1
    goto Join
K92:
    sipush 553
    istore_1
    goto Join
K93:
    sipush 559
    istore_1
    goto Join
K94:
    sipush 565
    istore_1
    goto Join
K95:
    sipush 571
    istore_1
    goto Join
K96:
    sipush 577
    istore_1
    goto Join
K97:
    sipush 583
    istore_1
    goto Join
K98:
    sipush 589
    istore_1
    goto Join
K99:
    sipush 595
    istore_1
    goto Join
K100:
    sipush 601
    istore_1
    goto Join
K101:
    sipush 607
    istore_1
    goto Join
K102:
    sipush 613
    istore_1
    goto Join
K103:
    sipush 619
    istore_1
    goto Join
K104:
    sipush 625
    istore_1
    goto Join
K105:
    sipush 631
    istore_1
    goto Join
K106:
    sipush 637
    istore_1
    goto Join
K107:
    sipush 643
    istore_1
    goto Join
K108:
    sipush 649
    istore_1
    goto Join
K109:
    sipush 655
    istore_1
    goto Join
K110:
    sipush 661
    istore_1
    goto Join
K111:
    sipush 667
    istore_1
    goto Join
K112:
    sipush 673
    istore_1
    goto Join
K113:
    sipush 679
    istore_1
    goto Join
K114:
    sipush 685
    istore_1
    goto Join
K115:
    sipush 691
    istore_1
    goto Join
K116:
    sipush 697
    istore_1
    goto Join
K117:
    sipush 703
    istore_1
    goto Join
K118:
    sipush 709
    istore_1
    goto Join
K119:
    sipush 715
    istore_1
    goto Join
K120:
    sipush 721
    istore_1
    goto Join
K121:
    sipush 727
    istore_1
    goto Join
K122:
    sipush 733
    istore_1
    goto Join
K123:
    sipush 739
    istore_1
    goto Join
K124:
    sipush 745
    istore_1
    goto Join
K125:
    sipush 751
    istore_1
    goto Join
K126:
    sipush 757
    istore_1
    goto Join
K127:
    sipush 763
    istore_1
    goto Join
K128:
    sipush 769
    istore_1
    goto Join
K129:
    sipush 775
    istore_1
    goto Join
K130:
    sipush 781
    istore_1
    goto Join
K131:
    sipush 787
    istore_1
    goto Join
K132:
    sipush 793
    istore_1
    goto Join
K133:
    sipush 799
    istore_1
    goto Join
K134:
    sipush 805
    istore_1
    goto Join
K135:
    sipush 811
    istore_1
    goto Join
K136:
    sipush 817
    istore_1
    goto Join
K137:
    sipush 823
    istore_1
    goto Join
K138:
    sipush 829
    istore_1
    goto Join
K139:
    sipush 835
    istore_1
    goto Join
K140:
    sipush 841
    istore_1
    goto Join
K141:
    sipush 847
    istore_1
    goto Join
K142:
    sipush 853
    istore_1
    goto Join
K143:
    sipush 859
    istore_1
    goto Join
K144:
    sipush 865
    istore_1
    goto Join
K145:
    sipush 871
    istore_1
    goto Join
K146:
    sipush 877
    istore_1
    goto Join
K147:
    sipush 883
    istore_1
    goto Join
K148:
    sipush 889
    istore_1
    goto Join
K149:
    sipush 895
    istore_1
    goto Join
K150:
    sipush 901
    istore_1
    goto Join
K151:
    sipush 907
    istore_1
    goto Join
K152:
    sipush 913
    istore_1
    goto Join
K153:
    sipush 919
    istore_1
    goto Join
K154:
    sipush 925
    istore_1
    goto Join
K155:
    sipush 931
    istore_1
    goto Join
K156:
    sipush 937
    istore_1
    goto Join
K157:
    sipush 943
    istore_1
    goto Join
K158:
    sipush 949
    istore_1
    goto Join
K159:
    sipush 955
    istore_1
    goto Join
K160:
    sipush 961
    istore_1
    goto Join
K161:
    sipush 967
    istore_1
    goto Join
K162:
    sipush 973
    istore_1
    goto Join
K163:
    sipush 979
    istore_1
    goto Join
K164:
    sipush 985
    istore_1
    goto Join
K165:
    sipush 991
    istore_1
    goto Join
K166:
    sipush 997
    istore_1
    goto Join
K167:
    sipush 1003
    istore_1
    goto Join
K168:
    sipush 1009
    istore_1
    goto Join
K169:
    sipush 1015
    istore_1
    goto Join
K170:
    sipush 1021
    istore_1
    goto Join
K171:
    sipush 1027
    istore_1
    goto Join
K172:
    sipush 1033
    istore_1
    goto Join
K173:
    sipush 1039
    istore_1
    goto Join
K174:
    sipush 1045
    istore_1
    goto Join
K175:
    sipush 1051
    istore_1
    goto Join
K176:
    sipush 1057
    istore_1
    goto Join
K177:
    sipush 1063
    istore_1
    goto Join
K178:
    sipush 1069
    istore_1
    goto Join
K179:
    sipush 1075
    istore_1
    goto Join
K180:
    sipush 1081
    istore_1
    goto Join
K181:
    sipush 1087
    istore_1
    goto Join
K182:
    sipush 1093
    istore_1
    goto Join
K183:
    sipush 1099
    istore_1
    goto Join
K184:
    sipush 1105
    istore_1
    goto Join
K185:
    sipush 1111
    istore_1
    goto Join
K186:
    sipush 1117
    istore_1
    goto Join
K187:
    sipush 1123
    istore_1
    goto Join
K188:
    sipush 1129
    istore_1
    goto Join
K189:
    sipush 1135
    istore_1
    goto Join
K190:
    sipush 1141
    istore_1
    goto Join
K191:
    sipush 1147
    istore_1
    goto Join
K192:
    sipush 1153
    istore_1
    goto Join
K193:
    sipush 1159
    istore_1
    goto Join
K194:
    sipush 1165
    istore_1
    goto Join
K195:
    sipush 1171
    istore_1
    goto Join
K196:
    sipush 1177
    istore_1
    goto Join
K197:
    sipush 1183
    istore_1
    goto Join
K198:
    sipush 1189
    istore_1
    goto Join
K199:
    sipush 1195
    istore_1
    goto Join
K200:
    sipush 1201
    istore_1
    goto Join
K201:
    sipush 1207
    istore_1
    goto Join
K202:
    sipush 1213
    istore_1
    goto Join
K203:
    sipush 1219
    istore_1
    goto Join
K204:
    sipush 1225
    istore_1
    goto Join
K205:
    sipush 1231
    istore_1
    goto Join
K206:
    sipush 1237
    istore_1
    goto Join
K207:
    sipush 1243
    istore_1
    goto Join
K208:
    sipush 1249
    istore_1
    goto Join
K209:
    sipush 1255
    istore_1
    goto Join
K210:
    sipush 1261
    istore_1
    goto Join
K211:
    sipush 1267
    istore_1
    goto Join
K212:
    sipush 1273
    istore_1
    goto Join
K213:
    sipush 1279
    istore_1
    goto Join
K214:
    sipush 1285
    istore_1
    goto Join
K215:
    sipush 1291
    istore_1
    goto Join
K216:
    sipush 1297
    istore_1
    goto Join
K217:
    sipush 1303
    istore_1
    goto Join
K218:
    sipush 1309
    istore_1
    goto Join
K219:
    sipush 1315
    istore_1
    goto Join
K220:
    sipush 1321
    istore_1
    goto Join
K221:
    sipush 1327
    istore_1
    goto Join
K222:
    sipush 1333
    istore_1
    goto Join
K223:
    sipush 1339
    istore_1
    goto Join
K224:
    sipush 1345
    istore_1
    goto Join
K225:
    sipush 1351
    istore_1
    goto Join
K226:
    sipush 1357
    istore_1
    goto Join
K227:
    sipush 1363
    istore_1
    goto Join
K228:
    sipush 1369
    istore_1
    goto Join
K229:
    sipush 1375
    istore_1
    goto Join
K230:
    sipush 1381
    istore_1
    goto Join
K231:
    sipush 1387
    istore_1
    goto Join
K232:
    sipush 1393
    istore_1
    goto Join
K233:
    sipush 1399
    istore_1
    goto Join
K234:
    sipush 1405
    istore_1
    goto Join
K235:
    sipush 1411
    istore_1
    goto Join
K236:
    sipush 1417
    istore_1
    goto Join
K237:
    sipush 1423
    istore_1
    goto Join
K238:
    sipush 1429
    istore_1
    goto Join
K239:
    sipush 1435
    istore_1
    goto Join
K240:
    sipush 1441
    istore_1
    goto Join
K241:
    sipush 1447
    istore_1
    goto Join
K242:
    sipush 1453
    istore_1
    goto Join
K243:
    sipush 1459
    istore_1
    goto Join
K244:
    sipush 1465
    istore_1
    goto Join
K245:
    sipush 1471
    istore_1
    goto Join
K246:
    sipush 1477
    istore_1
    goto Join
K247:
    sipush 1483
    istore_1
    goto Join
K248:
    sipush 1489
    istore_1
    goto Join
K249:
    sipush 1495
    istore_1
    goto Join
K250:
    sipush 1501
    istore_1
    goto Join
K251:
    sipush 1507
    istore_1
    goto Join
K252:
    sipush 1513
    istore_1
    goto Join
K253:
    sipush 1519
    istore_1
    goto Join
K254:
    sipush 1525
    istore_1
    goto Join
K255:
    sipush 1531
    istore_1
    goto Join
K256:
    sipush 1537
    istore_1
    goto Join
K257:
    sipush 1543
    istore_1
    goto Join
K258:
    sipush 1549
    istore_1
    goto Join
K259:
    sipush 1555
    istore_1
    goto Join
K260:
    sipush 1561
    istore_1
    goto Join
K261:
    sipush 1567
    istore_1
    goto Join
K262:
    sipush 1573
    istore_1
    goto Join
K263:
    sipush 1579
    istore_1
    goto Join
K264:
    sipush 1585
    istore_1
    goto Join
K265:
    sipush 1591
    istore_1
    goto Join
K266:
    sipush 1597
    istore_1
    goto Join
K267:
    sipush 1603
    istore_1
    goto Join
K268:
    sipush 1609
    istore_1
    goto Join
K269:
    sipush 1615
    istore_1
    goto Join
K270:
    sipush 1621
    istore_1
    goto Join
K271:
    sipush 1627
    istore_1
    goto Join
K272:
    sipush 1633
    istore_1
    goto Join
K273:
    sipush 1639
    istore_1
    goto Join
K274:
    sipush 1645
    istore_1
    goto Join
K275:
    sipush 1651
    istore_1
    goto Join
K276:
    sipush 1657
    istore_1
    goto Join
K277:
    sipush 1663
    istore_1
    goto Join
K278:
    sipush 1669
    istore_1
    goto Join
K279:
    sipush 1675
    istore_1
    goto Join
K280:
    sipush 1681
    istore_1
    goto Join
K281:
    sipush 1687
    istore_1
    goto Join
K282:
    sipush 1693
    istore_1
    goto Join
K283:
    sipush 1699
    istore_1
    goto Join
K284:
    sipush 1705
    istore_1
    goto Join
K285:
    sipush 1711
    istore_1
    goto Join
K286:
    sipush 1717
    istore_1
    goto Join
K287:
    sipush 1723
    istore_1
    goto Join
K288:
    sipush 1729
    istore_1
    goto Join
K289:
    sipush 1735
    istore_1
    goto Join
K290:
    sipush 1741
    istore_1
    goto Join
K291:
    sipush 1747
    istore_1
    goto Join
K292:
    sipush 1753
    istore_1
    goto Join
K293:
    sipush 1759
    istore_1
    goto Join
K294:
    sipush 1765
    istore_1
    goto Join
K295:
    sipush 1771
    istore_1
    goto Join
K296:
    sipush 1777
    istore_1
    goto Join
K297:
    sipush 1783
    istore_1
    goto Join
K298:
    sipush 1789
    istore_1
    goto Join
K299:
    sipush 1795
    istore_1
    goto Join
K300:
    sipush 1801
    istore_1
    goto Join
K301:
    sipush 1807
    istore_1
    goto Join
K302:
    sipush 1813
    istore_1
    goto Join
K303:
    sipush 1819
    istore_1
    goto Join
K304:
    sipush 1825
    istore_1
    goto Join
K305:
    sipush 1831
    istore_1
    goto Join
K306:
    sipush 1837
    istore_1
    goto Join
K307:
    sipush 1843
    istore_1
    goto Join
K308:
    sipush 1849
    istore_1
    goto Join
K309:
    sipush 1855
    istore_1
    goto Join
K310:
    sipush 1861
    istore_1
    goto Join
K311:
    sipush 1867
    istore_1
    goto Join
K312:
    sipush 1873
    istore_1
    goto Join
K313:
    sipush 1879
    istore_1
    goto Join
K314:
    sipush 1885
    istore_1
    goto Join
K315:
    sipush 1891
    istore_1
    goto Join
K316:
    sipush 1897
    istore_1
    goto Join
K317:
    sipush 1903
    istore_1
    goto Join
K318:
    sipush 1909
    istore_1
    goto Join
K319:
    sipush 1915
    istore_1
    goto Join
K320:
    sipush 1921
    istore_1
    goto Join
K321:
    sipush 1927
    istore_1
    goto Join
K322:
    sipush 1933
    istore_1
    goto Join
K323:
    sipush 1939
    istore_1
    goto Join
K324:
    sipush 1945
    istore_1
    goto Join
K325:
    sipush 1951
    istore_1
    goto Join
K326:
    sipush 1957
    istore_1
    goto Join
K327:
    sipush 1963
    istore_1
    goto Join
K328:
    sipush 1969
    istore_1
    goto Join
K329:
    sipush 1975
    istore_1
    goto Join
K330:
    sipush 1981
    istore_1
    goto Join
K331:
    sipush 1987
    istore_1
    goto Join
K332:
    sipush 1993
    istore_1
    goto Join
K333:
    sipush 1999
    istore_1
    goto Join
K334:
    sipush 2005
    istore_1
    goto Join
K335:
    sipush 2011
    istore_1
    goto Join
K336:
    sipush 2017
    istore_1
    goto Join
K337:
    sipush 2023
    istore_1
    goto Join
K338:
    sipush 2029
    istore_1
    goto Join
K339:
    sipush 2035
    istore_1
    goto Join
K340:
    sipush 2041
    istore_1
    goto Join
K341:
    sipush 2047
    istore_1
    goto Join
K342:
    sipush 2053
    istore_1
    goto Join
K343:
    sipush 2059
    istore_1
    goto Join
K344:
    sipush 2065
    istore_1
    goto Join
K345:
    sipush 2071
    istore_1
    goto Join
K346:
    sipush 2077
    istore_1
    goto Join
K347:
    sipush 2083
    istore_1
    goto Join
K348:
    sipush 2089
    istore_1
    goto Join
K349:
    sipush 2095
    istore_1
    goto Join
K350:
    sipush 2101
    istore_1
    goto Join
K351:
    sipush 2107
    istore_1
    goto Join
K352:
    sipush 2113
    istore_1
    goto Join
K353:
    sipush 2119
    istore_1
    goto Join
K354:
    sipush 2125
    istore_1
    goto Join
K355:
    sipush 2131
    istore_1
    goto Join
K356:
    sipush 2137
    istore_1
    goto Join
K357:
    sipush 2143
    istore_1
    goto Join
K358:
    sipush 2149
    istore_1
    goto Join
K359:
    sipush 2155
    istore_1
    goto Join
K360:
    sipush 2161
    istore_1
    goto Join
K361:
    sipush 2167
    istore_1
    goto Join
K362:
    sipush 2173
    istore_1
    goto Join
K363:
    sipush 2179
    istore_1
    goto Join
K364:
    sipush 2185
    istore_1
    goto Join
K365:
    sipush 2191
    istore_1
    goto Join
K366:
    sipush 2197
    istore_1
    goto Join
K367:
    sipush 2203
    istore_1
    goto Join
K368:
    sipush 2209
    istore_1
    goto Join
K369:
    sipush 2215
    istore_1
    goto Join
K370:
    sipush 2221
    istore_1
    goto Join
K371:
    sipush 2227
    istore_1
    goto Join
K372:
    sipush 2233
    istore_1
    goto Join
K373:
    sipush 2239
    istore_1
    goto Join
K374:
    sipush 2245
    istore_1
    goto Join
K375:
    sipush 2251
    istore_1
    goto Join
K376:
    sipush 2257
    istore_1
    goto Join
K377:
    sipush 2263
    istore_1
    goto Join
K378:
    sipush 2269
    istore_1
    goto Join
K379:
    sipush 2275
    istore_1
    goto Join
K380:
    sipush 2281
    istore_1
    goto Join
K381:
    sipush 2287
    istore_1
    goto Join
K382:
    sipush 2293
    istore_1
    goto Join
K383:
    sipush 2299
    istore_1
    goto Join
K384:
    sipush 2305
    istore_1
    goto Join
K385:
    sipush 2311
    istore_1
    goto Join
K386:
    sipush 2317
    istore_1
    goto Join
K387:
    sipush 2323
    istore_1
    goto Join
K388:
    sipush 2329
    istore_1
    goto Join
K389:
    sipush 2335
    istore_1
    goto Join
K390:
    sipush 2341
    istore_1
    goto Join
K391:
    sipush 2347
    istore_1
    goto Join
K392:
    sipush 2353
    istore_1
    goto Join
K393:
    sipush 2359
    istore_1
    goto Join
K394:
    sipush 2365
    istore_1
    goto Join
K395:
    sipush 2371
    istore_1
    goto Join
K396:
    sipush 2377
    istore_1
    goto Join
K397:
    sipush 2383
    istore_1
    goto Join
K398:
    sipush 2389
    istore_1
    goto Join
K399:
    sipush 2395
    istore_1
    goto Join
K400:
    sipush 2401
    istore_1
    goto Join
K401:
    sipush 2407
    istore_1
    goto Join
K402:
    sipush 2413
    istore_1
    goto Join
K403:
    sipush 2419
    istore_1
    goto Join
K404:
    sipush 2425
    istore_1
    goto Join
K405:
    sipush 2431
    istore_1
    goto Join
K406:
    sipush 2437
    istore_1
    goto Join
K407:
    sipush 2443
    istore_1
    goto Join
K408:
    sipush 2449
    istore_1
    goto Join
K409:
    sipush 2455
    istore_1
    goto Join
K410:
    sipush 2461
    istore_1
    goto Join
K411:
    sipush 2467
    istore_1
    goto Join
K412:
    sipush 2473
    istore_1
    goto Join
K413:
    sipush 2479
    istore_1
    goto Join
K414:
    sipush 2485
    istore_1
    goto Join
K415:
    sipush 2491
    istore_1
    goto Join
K416:
    sipush 2497
    istore_1
    goto Join
K417:
    sipush 2503
    istore_1
    goto Join
K418:
    sipush 2509
    istore_1
    goto Join
K419:
    sipush 2515
    istore_1
    goto Join
K420:
    sipush 2521
    istore_1
    goto Join
K421:
    sipush 2527
    istore_1
    goto Join
K422:
    sipush 2533
    istore_1
    goto Join
K423:
    sipush 2539
    istore_1
    goto Join
K424:
    sipush 2545
    istore_1
    goto Join
K425:
    sipush 2551
    istore_1
    goto Join
K426:
    sipush 2557
    istore_1
    goto Join
K427:
    sipush 2563
    istore_1
    goto Join
K428:
    sipush 2569
    istore_1
    goto Join
K429:
    sipush 2575
    istore_1
    goto Join
K430:
    sipush 2581
    istore_1
    goto Join
K431:
    sipush 2587
    istore_1
    goto Join
K432:
    sipush 2593
    istore_1
    goto Join
K433:
    sipush 2599
    istore_1
    goto Join
K434:
    sipush 2605
    istore_1
    goto Join
K435:
    sipush 2611
    istore_1
    goto Join
K436:
    sipush 2617
    istore_1
    goto Join
K437:
    sipush 2623
    istore_1
    goto Join
K438:
    sipush 2629
    istore_1
    goto Join
K439:
    sipush 2635
    istore_1
    goto Join
K440:
    sipush 2641
    istore_1
    goto Join
K441:
    sipush 2647
    istore_1
    goto Join
K442:
    sipush 2653
    istore_1
    goto Join
K443:
    sipush 2659
    istore_1
    goto Join
K444:
    sipush 2665
    istore_1
    goto Join
K445:
    sipush 2671
    istore_1
    goto Join
K446:
    sipush 2677
    istore_1
    goto Join
K447:
    sipush 2683
    istore_1
    goto Join
K448:
    sipush 2689
    istore_1
    goto Join
K449:
    sipush 2695
    istore_1
    goto Join
K450:
    sipush 2701
    istore_1
    goto Join
K451:
    sipush 2707
    istore_1
    goto Join
K452:
    sipush 2713
    istore_1
    goto Join
K453:
    sipush 2719
    istore_1
    goto Join
K454:
    sipush 2725
    istore_1
    goto Join
K455:
    sipush 2731
    istore_1
    goto Join
K456:
    sipush 2737
    istore_1
    goto Join
K457:
    sipush 2743
    istore_1
    goto Join
K458:
    sipush 2749
    istore_1
    goto Join
K459:
    sipush 2755
    istore_1
    goto Join
K460:
    sipush 2761
    istore_1
    goto Join
K461:
    sipush 2767
    istore_1
    goto Join
K462:
    sipush 2773
    istore_1
    goto Join
K463:
    sipush 2779
    istore_1
    goto Join
K464:
    sipush 2785
    istore_1
    goto Join
K465:
    sipush 2791
    istore_1
    goto Join
K466:
    sipush 2797
    istore_1
    goto Join
K467:
    sipush 2803
    istore_1
    goto Join
K468:
    sipush 2809
    istore_1
    goto Join
K469:
    sipush 2815
    istore_1
    goto Join
K470:
    sipush 2821
    istore_1
    goto Join
K471:
    sipush 2827
    istore_1
    goto Join
K472:
    sipush 2833
    istore_1
    goto Join
K473:
    sipush 2839
    istore_1
    goto Join
K474:
    sipush 2845
    istore_1
    goto Join
K475:
    sipush 2851
    istore_1
    goto Join
K476:
    sipush 2857
    istore_1
    goto Join
K477:
    sipush 2863
    istore_1
    goto Join
K478:
    sipush 2869
    istore_1
    goto Join
K479:
    sipush 2875
    istore_1
    goto Join
K480:
    sipush 2881
    istore_1
    goto Join
K481:
    sipush 2887
    istore_1
    goto Join
K482:
    sipush 2893
    istore_1
    goto Join
K483:
    sipush 2899
    istore_1
    goto Join
K484:
    sipush 2905
    istore_1
    goto Join
K485:
    sipush 2911
    istore_1
    goto Join
K486:
    sipush 2917
    istore_1
    goto Join
K487:
    sipush 2923
    istore_1
    goto Join
K488:
    sipush 2929
    istore_1
    goto Join
K489:
    sipush 2935
    istore_1
    goto Join
K490:
    sipush 2941
    istore_1
    goto Join
K491:
    sipush 2947
    istore_1
    goto Join
K492:
    sipush 2953
    istore_1
    goto Join
K493:
    sipush 2959
    istore_1
    goto Join
K494:
    sipush 2965
    istore_1
    goto Join
K495:
    sipush 2971
    istore_1
    goto Join
K496:
    sipush 2977
    istore_1
    goto Join
K497:
    sipush 2983
    istore_1
    goto Join
K498:
    sipush 2989
    istore_1
    goto Join
K499:
    sipush 2995
    istore_1
    goto Join
K500:
    sipush 3001
    istore_1
    goto Join
Other:
    iconst_m1
    istore_1
Join:
    iload_1
    ireturn
.end method
