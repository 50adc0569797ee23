// The launchers: start a Java virtual machine from the command line and run a class's main.
//
// One source, two programs: tarnel (LAUNCHER_TARNEL) runs the naming server
// com.varden.CosNaming.TransientNameServer, every user argument going to the server unless
// it is prefixed with -J; wendrel runs any class with the old class-library behaviour
// (the class path becomes the boot class path, -Xoldjava). The debug variants (VEXA_DEBUG)
// load the debug libraries and tell the virtual machine so with -Djava.execsuffix=_g.
//
// Environment read: _JAVA_LAUNCHER_DEBUG, CLASSPATH, JAVA_HOME. Environment set:
// VARDEN_JAVA_COMMAND_LINE, JAVADLL, JVMDLL and JAVA_HOME when it was not set.

#include "java.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "orx.h"

#ifdef LAUNCHER_TARNEL
#define TARNEL 1
#else
#define TARNEL 0
#endif

#define LAUNCHER_FULL_VERSION "1.3.1-vexa"
#define JVM_KIND_CLASSIC "classic"
#define JVM_KIND_FENNIK "Fennik"
#define LOAD_ERROR_LEN 260

namespace {

// ---------------------------------------------------------------------------------------
// Launcher state.

typedef struct OptionList {
    JavaVMOption* options;
    int count;
    int capacity;
} OptionList;

bool debug = false;           // _JAVA_LAUNCHER_DEBUG is set
bool printVersion = false;    // -version
bool showVersion = false;     // -showversion
bool jarMode = false;         // -jar (tarnel)
const char* programName = ""; // argv[0] after its last folder separator

// Tarnel's own arguments: launcher options (-J...) and the main class.
const char* const tarnelArguments[] = {"-J-ms8m", "com.varden.CosNaming.TransientNameServer"};

// ---------------------------------------------------------------------------------------
// Memory and texts.

[[noreturn]] void outOfMemory() {
    perror("malloc");
    exit(1);
}

void* allocate(size_t size) {
    void* p = malloc(size);
    if (!p)
        outOfMemory();
    return p;
}

char* copyText(const char* text) {
    char* p = strdup(text);
    if (!p)
        outOfMemory();
    return p;
}

// A new text made with a printf format.
__attribute__((format(printf, 1, 2))) char* formatText(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    char* text = (char*)allocate((size_t)n + 1);
    va_start(ap, format);
    vsnprintf(text, (size_t)n + 1, format, ap);
    va_end(ap);
    return text;
}

// Sets NAME=value in the environment (the text stays with the environment).
void setEnvironment(const char* name, const char* value) {
    putenv(formatText("%s=%s", name, value));
}

bool fileExists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0;
}

// Debug lines go to the standard output, flushed before the virtual machine writes.
__attribute__((format(printf, 1, 2))) void debugPrint(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    vprintf(format, ap);
    va_end(ap);
    fflush(stdout);
}

// ---------------------------------------------------------------------------------------
// Options for the virtual machine.

// Appends an option; the list owns the text.
void addOption(OptionList* list, char* text) {
    if (list->count == list->capacity) {
        int capacity = list->capacity ? list->capacity * 2 : 4;
        JavaVMOption* options = (JavaVMOption*)allocate(sizeof(JavaVMOption) * (size_t)capacity);
        if (list->count)
            memcpy(options, list->options, sizeof(JavaVMOption) * (size_t)list->count);
        free(list->options);
        list->options = options;
        list->capacity = capacity;
    }
    list->options[list->count].optionString = text;
    list->options[list->count].extraInfo = nullptr;
    list->count++;
}

void freeOptions(OptionList* list) {
    for (int i = 0; i < list->count; i++)
        free(list->options[i].optionString);
    free(list->options);
    list->options = nullptr;
    list->count = list->capacity = 0;
}

// ---------------------------------------------------------------------------------------
// Texts for the user.

// The options both launchers list after the class path.
const char kCommonOptions[] =
    "    -D<name>=<value>\n"
    "              set a system property\n"
    "    -verbose[:class|gc|jni]\n"
    "              enable verbose output\n"
    "    -version  print product version\n"
    "    -showversion  print product version and continue\n"
    "    -? -help  print this help message\n"
    "    -X        print help on non-standard options\n";

void printUsage() {
    if (TARNEL) {
        fprintf(stdout,
                "Usage: %s [-options] class [args...]\n"
                "           (to execute a class)\n"
                "   or  %s -jar [-options] jarfile [args...]\n"
                "           (to execute a jar file)\n"
                "\n"
                "where options include:\n"
                "    -cp -classpath <directories and zip/jar files separated by %c>\n"
                "              set search path for application classes and resources\n"
                "%s",
                programName, programName, JAVA_PATH_SEPARATOR, kCommonOptions);
    } else {
        fprintf(stdout,
                "Usage: %s [-options] class [args...]\n"
                "\n"
                "where options include:\n"
                "    -cp -classpath <directories and zip/jar files separated by %c>\n"
                "              set search path for classes and resources\n"
                "%s",
                programName, JAVA_PATH_SEPARATOR, kCommonOptions);
    }
}

// Copies Xusage.txt of the virtual machine library's folder to the standard output.
int printXUsage(const char* jvmPath) {
    const char* slash = strrchr(jvmPath, JAVA_FILE_SEPARATOR);
    int folder = slash ? (int)(slash - jvmPath) : 0;
    char* path = slash ? formatText("%.*s%cXusage.txt", folder, jvmPath, JAVA_FILE_SEPARATOR)
                       : copyText("Xusage.txt");
    FILE* f = fopen(path, "r");
    if (!f) {
        fprintf(stderr, "Can't open %s\n", path);
        free(path);
        return 1;
    }
    char block[128];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0)
        fwrite(block, 1, n, stdout);
    fclose(f);
    free(path);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Finding the Java home and the virtual machine library.

// The folder above the launcher's own folder, from the program's path. False when the path
// has fewer than two folder separators.
bool getApplicationHome(char* buf, size_t len) {
    OrxTib* tib = nullptr;
    OrxPib* pib = nullptr;
    if (OrxGetInfoBlocks(&tib, &pib) != ORX_NO_ERROR || !pib)
        return false;
    if (OrxQueryModuleName(pib->module, (uint32_t)len, buf) != ORX_NO_ERROR)
        return false;
    char* cut = strrchr(buf, JAVA_FILE_SEPARATOR);
    if (!cut)
        return false;
    *cut = 0;
    cut = strrchr(buf, JAVA_FILE_SEPARATOR);
    if (!cut)
        return false;
    *cut = 0;
    return true;
}

// Finds the Java home and loads its virtual machine library; jvmPath gets the library's path.
bool loadJavaVM(bool classic, InvocationFunctions* ifn, char** jvmPath) {
    char home[4096];
    char* javaPath = nullptr;
    if (getApplicationHome(home, sizeof home)) {
        javaPath = formatText("%s/" JAVA_LIB_FOLDER "/" JAVA_LIBRARY_FILE, home);
        if (!fileExists(javaPath)) {
            free(javaPath);
            javaPath = formatText("%s/jre/" JAVA_LIB_FOLDER "/" JAVA_LIBRARY_FILE, home);
            if (fileExists(javaPath)) {
                strncat(home, "/jre", sizeof home - strlen(home) - 1);
            } else {
                free(javaPath);
                javaPath = nullptr;
            }
        }
    }
    if (!javaPath) {
        fprintf(stderr, "Can't find " JAVA_LIBRARY_FILE "\n");
        return false;
    }
    setEnvironment("JAVADLL", javaPath);
    free(javaPath);
    if (!getenv("JAVA_HOME"))
        setEnvironment("JAVA_HOME", home);

    const char* kind = JVM_KIND_CLASSIC;
    if (!classic) {
        char* fennik =
            formatText("%s/" JAVA_LIB_FOLDER "/" JVM_KIND_FENNIK "/" JVM_LIBRARY_FILE, home);
        if (fileExists(fennik))
            kind = JVM_KIND_FENNIK;
        free(fennik);
    }
    char* path = formatText("%s/" JAVA_LIB_FOLDER "/%s/" JVM_LIBRARY_FILE, home, kind);
    if (debug)
        debugPrint("Path to JVM is %s\n", path);

    char failName[LOAD_ERROR_LEN] = "";
    OrxHModule module = 0;
    OrxRc rc = OrxLoadModule(failName, sizeof failName, path, &module);
    if (rc != ORX_NO_ERROR) {
        fprintf(stderr, "Error loading: %s rc=%d reason=%s\n", path, (int)rc, failName);
        free(path);
        return false;
    }
    setEnvironment("JVMDLL", path);

    void* create = nullptr;
    void* defaults = nullptr;
    if (OrxQueryProcAddr(module, 0, "JNI_CreateJavaVM", &create) != ORX_NO_ERROR || !create ||
        OrxQueryProcAddr(module, 0, "JNI_GetDefaultJavaVMInitArgs", &defaults) != ORX_NO_ERROR ||
        !defaults) {
        fprintf(stderr, "Can't find JNI interfaces in: %s\n", path);
        free(path);
        return false;
    }
    ifn->CreateJavaVM = (CreateJavaVM_t)create;
    ifn->GetDefaultJavaVMInitArgs = (GetDefaultJavaVMInitArgs_t)defaults;
    *jvmPath = path;
    return true;
}

// ---------------------------------------------------------------------------------------
// The command line.

bool startsWith(const char* text, const char* prefix) {
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// Translates the launcher options into virtual machine options. On return *pwhat is the
// class (or jar file), null when none was given, and *pargv/*pargc the application's
// arguments. False when the program ends here with the exit code *pret.
bool parseArguments(int* pargc, char*** pargv, char** pwhat, int* pret, const char* jvmPath,
                    OptionList* options) {
    int argc = *pargc;
    char** argv = *pargv;
    *pwhat = nullptr;
    while (argc > 0 && argv[0][0] == '-') {
        char* arg = *argv++;
        argc--;
        if (strcmp(arg, "-classpath") == 0 || strcmp(arg, "-cp") == 0) {
            if (argc < 1) {
                fprintf(stderr, "%s requires class path specification\n", arg);
                printUsage();
                *pret = 1;
                return false;
            }
            addOption(options, TARNEL ? formatText("-Djava.class.path=%s", *argv)
                                      : formatText("-Xbootclasspath:%s", *argv));
            argv++;
            argc--;
        } else if (TARNEL && strcmp(arg, "-jar") == 0) {
            jarMode = true;
        } else if (strcmp(arg, "-help") == 0 || strcmp(arg, "-h") == 0 ||
                   strcmp(arg, "-?") == 0) {
            printUsage();
            *pret = 0;
            return false;
        } else if (strcmp(arg, "-version") == 0) {
            printVersion = true;
            *pargc = argc;
            *pargv = argv;
            return true;
        } else if (strcmp(arg, "-showversion") == 0) {
            showVersion = true;
        } else if (strcmp(arg, "-X") == 0) {
            *pret = printXUsage(jvmPath);
            return false;
        } else if (strcmp(arg, "-fullversion") == 0) {
            fprintf(stderr, "%s full version \"%s\"\n", programName, LAUNCHER_FULL_VERSION);
            *pret = 0;
            return false;
        } else if (strcmp(arg, "-verbosegc") == 0) {
            addOption(options, copyText("-verbose:gc"));
        } else if (strcmp(arg, "-t") == 0) {
            addOption(options, copyText("-Xt"));
        } else if (strcmp(arg, "-tm") == 0) {
            addOption(options, copyText("-Xtm"));
        } else if (strcmp(arg, "-debug") == 0) {
            addOption(options, copyText("-Xdebug"));
        } else if (strcmp(arg, "-noclassgc") == 0) {
            addOption(options, copyText("-Xnoclassgc"));
        } else if (strcmp(arg, "-Xfuture") == 0 || strcmp(arg, "-verify") == 0) {
            addOption(options, copyText("-Xverify:all"));
        } else if (strcmp(arg, "-verifyremote") == 0) {
            addOption(options, copyText("-Xverify:remote"));
        } else if (strcmp(arg, "-noverify") == 0) {
            addOption(options, copyText("-Xverify:none"));
        } else if (strcmp(arg, "-checksource") == 0 || strcmp(arg, "-cs") == 0 ||
                   strcmp(arg, "-noasyncgc") == 0) {
            fprintf(stderr, "Warning: %s option is no longer supported.\n", arg);
        } else if (startsWith(arg, "-prof")) {
            if (arg[5] == 0)
                addOption(options, copyText("-Xrunhprof:cpu=old,file=java.prof"));
            else
                addOption(options, formatText("-Xrunhprof:cpu=old,file=%s", arg + 6));
        } else if (startsWith(arg, "-ss") || startsWith(arg, "-oss") || startsWith(arg, "-ms") ||
                   startsWith(arg, "-mx")) {
            addOption(options, formatText("-X%s", arg + 1));
        } else {
            addOption(options, copyText(arg));
        }
    }
    addOption(options, copyText("-Dinvokedviajava"));
    if (argc > 0) {
        *pwhat = *argv++;
        argc--;
    }
    *pargc = argc;
    *pargv = argv;
    return true;
}

// ---------------------------------------------------------------------------------------
// The virtual machine.

bool initializeJVM(JavaVM** pvm, JNIEnv** penv, InvocationFunctions* ifn, OptionList* options) {
    if (!TARNEL)
        addOption(options, copyText("-Xoldjava"));
#ifdef VEXA_DEBUG
    addOption(options, copyText("-Djava.execsuffix=_g"));
#endif
    addOption(options, copyText("_varden_exe_uses_internal_linkage"));

    JavaVMInitArgs args;
    memset(&args, 0, sizeof args);
    args.version = JNI_VERSION_1_2;
    args.nOptions = options->count;
    args.options = options->options;
    args.ignoreUnrecognized = JNI_FALSE;

    if (debug) {
        printf("JavaVM args:\n    ");
        printf("version 0x%08lx, ", (long)args.version);
        printf("ignoreUnrecognized is %s, ", args.ignoreUnrecognized ? "JNI_TRUE" : "JNI_FALSE");
        printf("nOptions is %ld\n", (long)args.nOptions);
        for (int i = 0; i < options->count; i++)
            printf("    option[%2d] = '%s'\n", i, args.options[i].optionString);
        fflush(stdout);
    }

    jint r = ifn->CreateJavaVM(pvm, (void**)penv, &args);
    if (r == JNI_EINVAL)
        printUsage();
    freeOptions(options);
    return r == JNI_OK;
}

// The JNI functions taking variable arguments (NewObject, CallObjectMethod,
// CallStaticVoidMethod) are called through the function table directly: the C++ helpers of
// jni.h would call their va_list forms instead.

jclass stringClass = nullptr;          // java/lang/String, found once
jmethodID stringFromBytes = nullptr;   // String(byte[])

// A java.lang.String of a text in the platform's default encoding (the String(byte[])
// constructor). Null with an exception pending when it fails.
jstring newPlatformString(JNIEnv* env, const char* text) {
    if (!stringClass) {
        stringClass = env->FindClass("java/lang/String");
        if (!stringClass)
            return nullptr;
    }
    if (!stringFromBytes) {
        stringFromBytes = env->GetMethodID(stringClass, "<init>", "([B)V");
        if (!stringFromBytes)
            return nullptr;
    }
    jsize len = (jsize)strlen(text);
    jbyteArray bytes = env->NewByteArray(len);
    if (!bytes)
        return nullptr;
    env->SetByteArrayRegion(bytes, 0, len, (const jbyte*)text);
    jstring str = nullptr;
    if (!env->ExceptionOccurred())
        str = (jstring)env->functions->NewObject(env, stringClass, stringFromBytes, bytes);
    env->DeleteLocalRef(bytes);
    return str;
}

// A String[] of the application's arguments; null with an exception pending when it fails.
jobjectArray newPlatformStringArray(JNIEnv* env, char** strv, int strc) {
    if (!stringClass) {
        stringClass = env->FindClass("java/lang/String");
        if (!stringClass)
            return nullptr;
    }
    jobjectArray array = env->NewObjectArray(strc, stringClass, nullptr);
    if (!array)
        return nullptr;
    for (int i = 0; i < strc; i++) {
        jstring str = newPlatformString(env, strv[i]);
        if (!str)
            return nullptr;
        env->SetObjectArrayElement(array, i, str);
        env->DeleteLocalRef(str);
        if (env->ExceptionOccurred())
            return nullptr;
    }
    return array;
}

// Loads a class by its dotted or slashed name.
jclass loadClass(JNIEnv* env, const char* name) {
    char* internal = copyText(name);
    for (char* p = internal; *p; p++)
        if (*p == '.')
            *p = '/';
    jclass cls = env->FindClass(internal);
    free(internal);
    if (debug) {
        debugPrint("%ld micro seconds to load main class\n", 0L);
        debugPrint("----_JAVA_LAUNCHER_DEBUG----\n");
    }
    return cls;
}

// The Main-Class attribute of a jar file's manifest, or null (with the message printed).
char* getMainClassName(JNIEnv* env, const char* jarName) {
    char* result = nullptr;
    jclass jarClass = env->FindClass("java/util/jar/JarFile");
    jmethodID mid = jarClass ? env->GetMethodID(jarClass, "<init>", "(Ljava/lang/String;)V")
                             : nullptr;
    jstring path = mid ? newPlatformString(env, jarName) : nullptr;
    jobject jar = path ? env->functions->NewObject(env, jarClass, mid, path) : nullptr;
    jobject manifest = nullptr;
    if (jar) {
        mid = env->GetMethodID(jarClass, "getManifest", "()Ljava/util/jar/Manifest;");
        manifest = mid ? env->functions->CallObjectMethod(env, jar, mid) : nullptr;
    }
    jobject attributes = nullptr;
    if (manifest) {
        jclass manifestClass = env->FindClass("java/util/jar/Manifest");
        mid = manifestClass ? env->GetMethodID(manifestClass, "getMainAttributes",
                                               "()Ljava/util/jar/Attributes;")
                            : nullptr;
        attributes = mid ? env->functions->CallObjectMethod(env, manifest, mid) : nullptr;
    }
    jstring value = nullptr;
    if (attributes) {
        jclass attributesClass = env->FindClass("java/util/jar/Attributes");
        mid = attributesClass ? env->GetMethodID(attributesClass, "getValue",
                                                 "(Ljava/lang/String;)Ljava/lang/String;")
                              : nullptr;
        jstring key = mid ? newPlatformString(env, "Main-Class") : nullptr;
        value = key ? (jstring)env->functions->CallObjectMethod(env, attributes, mid, key) : nullptr;
    }
    if (value) {
        const char* chars = env->GetStringUTFChars(value, nullptr);
        if (chars) {
            result = copyText(chars);
            env->ReleaseStringUTFChars(value, chars);
        }
    }
    if (!result)
        fprintf(stderr, "Failed to load Main-Class manifest attribute from\n%s\n", jarName);
    return result;
}

void describePending(JNIEnv* env) {
    if (env->ExceptionOccurred())
        env->ExceptionDescribe();
}

// The command line joined with blanks, for the virtual machine's diagnostics.
void setCommandLine(int argc, char** argv) {
    size_t len = 1;
    for (int i = 0; i < argc; i++)
        len += strlen(argv[i]) + 1;
    static const char name[] = "VARDEN_JAVA_COMMAND_LINE";
    char* line = (char*)malloc(len);
    if (!line)
        return;
    line[0] = 0;
    for (int i = 0; i < argc; i++) {
        if (i)
            strcat(line, " ");
        strcat(line, argv[i]);
    }
    char* entry = (char*)malloc(sizeof name + 1 + len);
    if (entry) {
        sprintf(entry, "%s=%s", name, line);
        putenv(entry);
    }
    free(line);
}

// Tarnel: its own table first. The launcher options (-J...) of the table and then of the
// user, without the -J, followed by the table's main class and the user's other arguments.
void rebuildTarnelArguments(int* pargc, char*** pargv) {
    int argc = *pargc;
    char** argv = *pargv;
    const int fixed = (int)(sizeof tarnelArguments / sizeof tarnelArguments[0]);
    char** out = (char**)allocate(sizeof(char*) * (size_t)(argc + fixed + 1));
    int n = 0;
    for (int i = 0; i < fixed; i++)
        if (startsWith(tarnelArguments[i], "-J"))
            out[n++] = (char*)tarnelArguments[i] + 2;
    for (int i = 0; i < argc; i++)
        if (startsWith(argv[i], "-J"))
            out[n++] = argv[i] + 2;
    for (int i = 0; i < fixed; i++)
        if (!startsWith(tarnelArguments[i], "-J"))
            out[n++] = (char*)tarnelArguments[i];
    for (int i = 0; i < argc; i++)
        if (!startsWith(argv[i], "-J"))
            out[n++] = argv[i];
    out[n] = nullptr;
    *pargc = n;
    *pargv = out;
}

// Tarnel: the class path below the application home, and CLASSPATH as env.class.path.
bool addTarnelClassPath(OptionList* options) {
    const char* classpath = getenv("CLASSPATH");
    if (classpath)
        addOption(options, formatText("-Denv.class.path=%s", classpath));
    char home[4096];
    if (!getApplicationHome(home, sizeof home)) {
        fprintf(stderr, "Can't determine application home\n");
        return false;
    }
    addOption(options, formatText("-Dapplication.home=%s", home));
    addOption(options, formatText("-Djava.class.path=%s/lib/tools.jar%c%s/classes", home,
                                  JAVA_PATH_SEPARATOR, home));
    return true;
}

// Wendrel: the virtual machine's default class path followed by the user's class path, as
// the boot class path.
bool addWendrelClassPath(InvocationFunctions* ifn, OptionList* options) {
    const char* classpath = getenv("CLASSPATH");
    if (!classpath)
        classpath = ".";
    JDK1_1InitArgs defaults;
    memset(&defaults, 0, sizeof defaults);
    defaults.version = JNI_VERSION_1_1;
    if (ifn->GetDefaultJavaVMInitArgs(&defaults) != JNI_OK || !defaults.classpath) {
        fprintf(stderr, "Could not get default system class path.\n");
        return false;
    }
    addOption(options, formatText("-Xbootclasspath:%s%c%s", defaults.classpath,
                                  JAVA_PATH_SEPARATOR, classpath));
    return true;
}

// Steps from the created virtual machine to the end of main; the exit code.
int runMain(JNIEnv* env, JavaVM* vm, char* what, int argc, char** argv) {
    if (printVersion || showVersion) {
        jclass ver = env->FindClass("pellam/misc/Version");
        jmethodID print = ver ? env->GetStaticMethodID(ver, "print", "()V") : nullptr;
        if (print)
            env->functions->CallStaticVoidMethod(env, ver, print);
        if (env->ExceptionOccurred()) {
            env->ExceptionDescribe();
            return 1;
        }
        if (!print)
            return 1;
        if (printVersion)
            return 0;
        fprintf(stderr, "\n");
    }

    if (!what) {
        printUsage();
        return 1;
    }

    // The timing lines of the debug output are not measured: they show 0.
    if (debug) {
        printf("%ld micro seconds to InitializeJVM\n", 0L);
        printf("Main-Class is '%s'\n", what ? what : "");
        printf("Apps' argc is %d\n", argc);
        for (int i = 0; i < argc; i++)
            printf("    argv[%2d] = '%s'\n", i, argv[i]);
        fflush(stdout);
    }

    jclass mainClass;
    if (TARNEL && jarMode) {
        char* name = getMainClassName(env, what);
        if (!name)
            return 1;
        mainClass = loadClass(env, name);
        free(name);
    } else {
        mainClass = loadClass(env, what);
    }
    if (!mainClass) {
        describePending(env);
        return 1;
    }

    jmethodID mainID = env->GetStaticMethodID(mainClass, "main", "([Ljava/lang/String;)V");
    if (!mainID) {
        if (env->ExceptionOccurred())
            env->ExceptionDescribe();
        else
            fprintf(stderr, "No main method found in specified class.\n");
        return 1;
    }

    jobjectArray mainArgs = newPlatformStringArray(env, argv, argc);
    if (!mainArgs) {
        describePending(env);
        return 1;
    }

    env->functions->CallStaticVoidMethod(env, mainClass, mainID, mainArgs);
    if (env->ExceptionOccurred()) {
        env->ExceptionDescribe();
        return 1;
    }
    if (vm->DetachCurrentThread() != JNI_OK) {
        fprintf(stderr, "Could not detach main thread.\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    static char noName[] = "";
    char* programPath = argc > 0 ? argv[0] : noName;

    if (getenv("_JAVA_LAUNCHER_DEBUG")) {
        debug = true;
        debugPrint("----_JAVA_LAUNCHER_DEBUG----\n");
    }
    setCommandLine(argc, argv);

    bool classic = argc > 1 && strcmp(argv[1], "-classic") == 0;

    InvocationFunctions ifn = {nullptr, nullptr};
    char* jvmPath = nullptr;
    if (!loadJavaVM(classic, &ifn, &jvmPath))
        return 1;

    const char* slash = strrchr(programPath, JAVA_FILE_SEPARATOR);
    programName = slash ? slash + 1 : programPath;
    if (argc > 0) {
        argv++;
        argc--;
    }
    if (classic) {
        argv++;
        argc--;
    }

    OptionList options = {nullptr, 0, 0};
    if (TARNEL) {
        rebuildTarnelArguments(&argc, &argv);
        if (!addTarnelClassPath(&options))
            return 1;
    } else if (!addWendrelClassPath(&ifn, &options)) {
        return 1;
    }

    char* what = nullptr;
    int ret = 1;
    if (!parseArguments(&argc, &argv, &what, &ret, jvmPath, &options))
        return ret;

    if (TARNEL && jarMode && what)
        addOption(&options, formatText("-Djava.class.path=%s", what));

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (!initializeJVM(&vm, &env, &ifn, &options)) {
        fprintf(stderr, "Could not create the Java virtual machine.\n");
        return 1;
    }

    ret = runMain(env, vm, what, argc, argv);
    fflush(stdout);
    vm->DestroyJavaVM();
    return ret;
}
