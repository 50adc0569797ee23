package java.util.regex;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.function.Predicate;

/**
 * Regular expressions compiled to a backtracking matcher: character classes (incl. POSIX and Unicode
 * categories), quantifiers (greedy, reluctant, possessive), capturing/named/non-capturing groups,
 * alternation, anchors, word boundaries, back references, look-ahead/behind, atomic groups and inline flags.
 */
public final class Pattern implements java.io.Serializable {
    private static final long serialVersionUID = 5073258162644648461L;

    public static final int UNIX_LINES = 0x01;
    public static final int CASE_INSENSITIVE = 0x02;
    public static final int COMMENTS = 0x04;
    public static final int MULTILINE = 0x08;
    public static final int LITERAL = 0x10;
    public static final int DOTALL = 0x20;
    public static final int UNICODE_CASE = 0x40;
    public static final int CANON_EQ = 0x80;
    public static final int UNICODE_CHARACTER_CLASS = 0x100;

    private final String pattern;
    private final int flags;

    transient Node root;
    transient int capturingGroupCount;
    transient int localCount;
    transient Map<String, Integer> namedGroups;

    private transient int cursor;
    private transient int curFlags;

    private Pattern(String p, int f) {
        if ((f & ~(UNIX_LINES | CASE_INSENSITIVE | COMMENTS | MULTILINE | LITERAL | DOTALL | UNICODE_CASE | CANON_EQ
                | UNICODE_CHARACTER_CLASS)) != 0) {
            throw new IllegalArgumentException("Unknown flag 0x" + Integer.toHexString(f));
        }
        pattern = p;
        flags = f;
        compile();
    }

    public static Pattern compile(String regex) {
        return new Pattern(regex, 0);
    }

    public static Pattern compile(String regex, int flags) {
        return new Pattern(regex, flags);
    }

    public String pattern() {
        return pattern;
    }

    public String toString() {
        return pattern;
    }

    public int flags() {
        return flags;
    }

    public Matcher matcher(CharSequence input) {
        return new Matcher(this, input);
    }

    public static boolean matches(String regex, CharSequence input) {
        Pattern p = Pattern.compile(regex);
        Matcher m = p.matcher(input);
        return m.matches();
    }

    public Predicate<String> asPredicate() {
        return new Predicate<String>() {
            public boolean test(String s) {
                return matcher(s).find();
            }
        };
    }

    public String[] split(CharSequence input) {
        return split(input, 0);
    }

    public String[] split(CharSequence input, int limit) {
        int index = 0;
        boolean matchLimited = limit > 0;
        ArrayList<String> matchList = new ArrayList<String>();
        Matcher m = matcher(input);
        while (m.find()) {
            if (!matchLimited || matchList.size() < limit - 1) {
                if (index == 0 && index == m.start() && m.start() == m.end()) {
                    continue;
                }
                String match = input.subSequence(index, m.start()).toString();
                matchList.add(match);
                index = m.end();
            } else if (matchList.size() == limit - 1) {
                String match = input.subSequence(index, input.length()).toString();
                matchList.add(match);
                index = m.end();
            }
        }
        if (index == 0) {
            return new String[] {input.toString()};
        }
        if (!matchLimited || matchList.size() < limit) {
            matchList.add(input.subSequence(index, input.length()).toString());
        }
        int resultSize = matchList.size();
        if (limit == 0) {
            while (resultSize > 0 && matchList.get(resultSize - 1).isEmpty()) {
                resultSize--;
            }
        }
        String[] result = new String[resultSize];
        return matchList.subList(0, resultSize).toArray(result);
    }

    public java.util.stream.Stream<String> splitAsStream(CharSequence input) {
        return java.util.Arrays.stream(split(input));
    }

    public static String quote(String s) {
        int slashEIndex = s.indexOf("\\E");
        if (slashEIndex == -1) {
            return "\\Q" + s + "\\E";
        }
        StringBuilder sb = new StringBuilder(s.length() * 2);
        sb.append("\\Q");
        int current = 0;
        while ((slashEIndex = s.indexOf("\\E", current)) != -1) {
            sb.append(s, current, slashEIndex);
            current = slashEIndex + 2;
            sb.append("\\E\\\\E\\Q");
        }
        sb.append(s, current, s.length());
        sb.append("\\E");
        return sb.toString();
    }

    Map<String, Integer> namedGroups() {
        if (namedGroups == null) {
            namedGroups = new HashMap<String, Integer>(2);
        }
        return namedGroups;
    }

    // ------------------------------------------------------------------ parsing

    private PatternSyntaxException error(String desc) {
        return new PatternSyntaxException(desc, pattern, cursor - 1);
    }

    private void compile() {
        curFlags = flags;
        cursor = 0;
        Ast ast;
        if ((flags & LITERAL) != 0) {
            List<Ast> seq = new ArrayList<Ast>();
            for (int i = 0; i < pattern.length(); i++) {
                seq.add(new CharAst(single(pattern.charAt(i))));
            }
            ast = new SeqAst(seq);
        } else {
            ast = parseAlternation();
            if (cursor < pattern.length()) {
                if (pattern.charAt(cursor) == ')') {
                    cursor++;
                    throw error("Unmatched closing ')'");
                }
                cursor++;
                throw error("Unexpected internal error");
            }
        }
        root = ast.compile(this, new End());
    }

    private boolean has(int f) {
        return (curFlags & f) != 0;
    }

    private boolean atEnd() {
        skipComments();
        return cursor >= pattern.length();
    }

    private void skipComments() {
        if (!has(COMMENTS)) {
            return;
        }
        while (cursor < pattern.length()) {
            char c = pattern.charAt(cursor);
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0x0B) {
                cursor++;
            } else if (c == '#') {
                while (cursor < pattern.length() && pattern.charAt(cursor) != '\n' && pattern.charAt(cursor) != '\r') {
                    cursor++;
                }
            } else {
                break;
            }
        }
    }

    private char peek() {
        skipComments();
        return cursor < pattern.length() ? pattern.charAt(cursor) : '\0';
    }

    private char next() {
        skipComments();
        if (cursor >= pattern.length()) {
            cursor++;
            return '\0';
        }
        return pattern.charAt(cursor++);
    }

    private Ast parseAlternation() {
        List<Ast> alts = new ArrayList<Ast>();
        alts.add(parseSequence());
        while (!atEnd() && peek() == '|') {
            cursor++;
            alts.add(parseSequence());
        }
        return alts.size() == 1 ? alts.get(0) : new AltAst(alts);
    }

    private Ast parseSequence() {
        List<Ast> seq = new ArrayList<Ast>();
        while (!atEnd()) {
            char c = peek();
            if (c == '|' || c == ')') {
                break;
            }
            Ast atom = parseAtom();
            if (atom == null) {
                continue;
            }
            atom = parseQuantifier(atom);
            seq.add(atom);
        }
        return seq.size() == 1 ? seq.get(0) : new SeqAst(seq);
    }

    private Ast parseQuantifier(Ast atom) {
        if (atEnd()) {
            return atom;
        }
        char c = peek();
        int min;
        int max;
        if (c == '*') {
            cursor++;
            min = 0;
            max = Integer.MAX_VALUE;
        } else if (c == '+') {
            cursor++;
            min = 1;
            max = Integer.MAX_VALUE;
        } else if (c == '?') {
            cursor++;
            min = 0;
            max = 1;
        } else if (c == '{') {
            cursor++;
            int start = cursor;
            min = readInt();
            if (cursor == start) {
                throw error("Illegal repetition");
            }
            max = min;
            if (cursor < pattern.length() && pattern.charAt(cursor) == ',') {
                cursor++;
                int s2 = cursor;
                max = readInt();
                if (cursor == s2) {
                    max = Integer.MAX_VALUE;
                }
            }
            if (cursor >= pattern.length() || pattern.charAt(cursor) != '}') {
                cursor++;
                throw error("Unclosed counted closure");
            }
            cursor++;
            if (max < min) {
                throw error("Illegal repetition range");
            }
        } else {
            return atom;
        }
        int kind = 0;
        if (cursor < pattern.length()) {
            char k = pattern.charAt(cursor);
            if (k == '?') {
                cursor++;
                kind = 1;
            } else if (k == '+') {
                cursor++;
                kind = 2;
            }
        }
        return new RepeatAst(atom, min, max, kind);
    }

    private int readInt() {
        int v = 0;
        while (cursor < pattern.length()) {
            char d = pattern.charAt(cursor);
            if (d < '0' || d > '9') {
                break;
            }
            v = v * 10 + (d - '0');
            if (v < 0) {
                throw error("Illegal repetition range");
            }
            cursor++;
        }
        return v;
    }

    private Ast parseAtom() {
        char c = next();
        switch (c) {
            case '(':
                return parseGroup();
            case '[':
                return new CharAst(parseClass());
            case '.':
                if (has(DOTALL)) {
                    return new CharAst(ANY);
                }
                if (has(UNIX_LINES)) {
                    return new CharAst(new Pred() {
                        boolean is(int ch) {
                            return ch != '\n';
                        }
                    });
                }
                return new CharAst(new Pred() {
                    boolean is(int ch) {
                        return ch != '\n' && ch != '\r' && (ch | 1) != '\u2029' && ch != '\u0085';
                    }
                });
            case '^':
                return new AnchorAst(has(MULTILINE) ? AnchorAst.CARET_ML : AnchorAst.CARET);
            case '$':
                return new AnchorAst(has(MULTILINE) ? AnchorAst.DOLLAR_ML : AnchorAst.DOLLAR);
            case '\\':
                return parseEscapeAtom();
            case '*':
            case '+':
            case '?':
                throw error("Dangling meta character '" + c + "'");
            case '{':
                throw error("Illegal repetition");
            default:
                return new CharAst(single(c));
        }
    }

    private Ast parseGroup() {
        int savedFlags = curFlags;
        Ast body;
        int groupIndex = -1;
        int look = -1;
        boolean atomic = false;
        if (cursor < pattern.length() && pattern.charAt(cursor) == '?') {
            cursor++;
            char c = cursor < pattern.length() ? pattern.charAt(cursor++) : '\0';
            switch (c) {
                case ':':
                    break;
                case '=':
                    look = LookAst.AHEAD;
                    break;
                case '!':
                    look = LookAst.NOT_AHEAD;
                    break;
                case '>':
                    atomic = true;
                    break;
                case '<': {
                    char d = cursor < pattern.length() ? pattern.charAt(cursor) : '\0';
                    if (d == '=') {
                        cursor++;
                        look = LookAst.BEHIND;
                    } else if (d == '!') {
                        cursor++;
                        look = LookAst.NOT_BEHIND;
                    } else {
                        String name = groupName();
                        if (namedGroups().containsKey(name)) {
                            throw error("Named capturing group <" + name + "> is already defined");
                        }
                        groupIndex = ++capturingGroupCount;
                        namedGroups().put(name, groupIndex);
                    }
                    break;
                }
                default: {
                    cursor--;
                    boolean colon = parseInlineFlags();
                    if (!colon) {
                        return null;
                    }
                    break;
                }
            }
        } else {
            groupIndex = ++capturingGroupCount;
        }
        body = parseAlternation();
        if (cursor >= pattern.length() || pattern.charAt(cursor) != ')') {
            cursor = pattern.length() + 1;
            throw new PatternSyntaxException("Unclosed group", pattern, pattern.length());
        }
        cursor++;
        curFlags = savedFlags;
        if (look >= 0) {
            return new LookAst(look, body);
        }
        if (atomic) {
            return new AtomicAst(body);
        }
        return new GroupAst(groupIndex, body);
    }

    private String groupName() {
        StringBuilder sb = new StringBuilder();
        while (cursor < pattern.length()) {
            char c = pattern.charAt(cursor);
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9' && sb.length() > 0)) {
                sb.append(c);
                cursor++;
            } else {
                break;
            }
        }
        if (sb.length() == 0) {
            cursor++;
            throw error("named capturing group has 0 length name");
        }
        if (cursor >= pattern.length() || pattern.charAt(cursor) != '>') {
            cursor++;
            throw error("named capturing group is missing trailing '>'");
        }
        cursor++;
        return sb.toString();
    }

    /** Parses (?flags) or (?flags: ; returns true if a ':' follows (a group body comes next). */
    private boolean parseInlineFlags() {
        boolean on = true;
        for (;;) {
            char c = cursor < pattern.length() ? pattern.charAt(cursor++) : '\0';
            int bit;
            switch (c) {
                case 'i':
                    bit = CASE_INSENSITIVE;
                    break;
                case 'm':
                    bit = MULTILINE;
                    break;
                case 's':
                    bit = DOTALL;
                    break;
                case 'd':
                    bit = UNIX_LINES;
                    break;
                case 'u':
                    bit = UNICODE_CASE;
                    break;
                case 'x':
                    bit = COMMENTS;
                    break;
                case 'U':
                    bit = UNICODE_CHARACTER_CLASS;
                    break;
                case 'c':
                    bit = CANON_EQ;
                    break;
                case '-':
                    on = false;
                    continue;
                case ')':
                    return false;
                case ':':
                    return true;
                default:
                    throw error("Unknown inline modifier");
            }
            if (on) {
                curFlags |= bit;
            } else {
                curFlags &= ~bit;
            }
        }
    }

    private Ast parseEscapeAtom() {
        if (cursor >= pattern.length()) {
            cursor++;
            throw error("Unexpected internal error");
        }
        char c = pattern.charAt(cursor++);
        switch (c) {
            case 'b':
                return new AnchorAst(AnchorAst.WORD);
            case 'B':
                return new AnchorAst(AnchorAst.NOT_WORD);
            case 'A':
                return new AnchorAst(AnchorAst.BEGIN);
            case 'z':
                return new AnchorAst(AnchorAst.END);
            case 'Z':
                return new AnchorAst(AnchorAst.END_NL);
            case 'G':
                return new AnchorAst(AnchorAst.LAST_MATCH);
            case 'Q': {
                int e = pattern.indexOf("\\E", cursor);
                String lit = e < 0 ? pattern.substring(cursor) : pattern.substring(cursor, e);
                cursor = e < 0 ? pattern.length() : e + 2;
                List<Ast> seq = new ArrayList<Ast>();
                for (int i = 0; i < lit.length(); i++) {
                    seq.add(new CharAst(single(lit.charAt(i))));
                }
                return new SeqAst(seq);
            }
            case 'k': {
                if (cursor >= pattern.length() || pattern.charAt(cursor) != '<') {
                    throw error("\\k is not followed by '<' for named capturing group");
                }
                cursor++;
                String name = groupName();
                Integer g = namedGroups().get(name);
                if (g == null) {
                    throw error("named capturing group <" + name + "> does not exist");
                }
                return new BackRefAst(g.intValue(), has(CASE_INSENSITIVE));
            }
            default:
                break;
        }
        if (c >= '1' && c <= '9') {
            int ref = c - '0';
            while (cursor < pattern.length()) {
                char d = pattern.charAt(cursor);
                if (d < '0' || d > '9') {
                    break;
                }
                int n = ref * 10 + (d - '0');
                if (n > capturingGroupCount) {
                    break;
                }
                ref = n;
                cursor++;
            }
            return new BackRefAst(ref, has(CASE_INSENSITIVE));
        }
        cursor--;
        return new CharAst(parseEscapeClass(false));
    }

    /** Parses the escape after a backslash (cursor at the escaped char) as a predicate. */
    private Pred parseEscapeClass(boolean inClass) {
        char c = pattern.charAt(cursor++);
        switch (c) {
            case 'd':
                return has(UNICODE_CHARACTER_CLASS) ? category("Nd") : range('0', '9');
            case 'D':
                return not(has(UNICODE_CHARACTER_CLASS) ? category("Nd") : range('0', '9'));
            case 'w':
                return WORD;
            case 'W':
                return not(WORD);
            case 's':
                return SPACE;
            case 'S':
                return not(SPACE);
            case 'h':
                return HSPACE;
            case 'H':
                return not(HSPACE);
            case 'v':
                return VSPACE;
            case 'V':
                return not(VSPACE);
            case 'p':
            case 'P': {
                String name;
                if (cursor < pattern.length() && pattern.charAt(cursor) == '{') {
                    int e = pattern.indexOf('}', cursor);
                    if (e < 0) {
                        cursor = pattern.length() + 1;
                        throw error("Unclosed character family");
                    }
                    name = pattern.substring(cursor + 1, e);
                    cursor = e + 1;
                } else {
                    if (cursor >= pattern.length()) {
                        cursor++;
                        throw error("Illegal character family");
                    }
                    name = String.valueOf(pattern.charAt(cursor++));
                }
                Pred p = property(name);
                return c == 'P' ? not(p) : p;
            }
            case 't':
                return single('\t');
            case 'n':
                return single('\n');
            case 'r':
                return single('\r');
            case 'f':
                return single('\f');
            case 'a':
                return single('\u0007');
            case 'e':
                return single('\u001B');
            case '0': {
                int v = 0;
                int n = 0;
                while (n < 3 && cursor < pattern.length() && pattern.charAt(cursor) >= '0'
                        && pattern.charAt(cursor) <= '7' && v * 8 + (pattern.charAt(cursor) - '0') <= 0377) {
                    v = v * 8 + (pattern.charAt(cursor++) - '0');
                    n++;
                }
                if (n == 0) {
                    throw error("Illegal octal escape sequence");
                }
                return single(v);
            }
            case 'x': {
                if (cursor < pattern.length() && pattern.charAt(cursor) == '{') {
                    int e = pattern.indexOf('}', cursor);
                    if (e < 0) {
                        throw error("Unclosed hexadecimal escape sequence");
                    }
                    int v = hex(pattern.substring(cursor + 1, e));
                    cursor = e + 1;
                    return single(v);
                }
                if (cursor + 2 > pattern.length()) {
                    throw error("Illegal hexadecimal escape sequence");
                }
                int v = hex(pattern.substring(cursor, cursor + 2));
                cursor += 2;
                return single(v);
            }
            case 'u': {
                if (cursor + 4 > pattern.length()) {
                    throw error("Illegal Unicode escape sequence");
                }
                int v = hex(pattern.substring(cursor, cursor + 4));
                cursor += 4;
                return single(v);
            }
            case 'c': {
                if (cursor >= pattern.length()) {
                    throw error("Illegal control escape sequence");
                }
                return single(pattern.charAt(cursor++) ^ 64);
            }
            default:
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
                    throw error("Illegal/unsupported escape sequence");
                }
                return single(c);
        }
    }

    private int hex(String s) {
        try {
            int v = Integer.parseInt(s, 16);
            if (v < 0 || v > Character.MAX_CODE_POINT) {
                throw error("Hexadecimal codepoint is too big");
            }
            return v;
        } catch (NumberFormatException e) {
            throw error("Illegal hexadecimal escape sequence");
        }
    }

    private Pred parseClass() {
        boolean negate = false;
        if (cursor < pattern.length() && pattern.charAt(cursor) == '^') {
            cursor++;
            negate = true;
        }
        Pred result = null;
        Pred pendingIntersect = null;
        boolean first = true;
        for (;;) {
            if (cursor >= pattern.length()) {
                throw new PatternSyntaxException("Unclosed character class", pattern, pattern.length() - 1);
            }
            char c = pattern.charAt(cursor);
            if (c == ']' && !first) {
                cursor++;
                break;
            }
            first = false;
            if (c == '&' && cursor + 1 < pattern.length() && pattern.charAt(cursor + 1) == '&') {
                cursor += 2;
                Pred left = result == null ? NONE : result;
                pendingIntersect = pendingIntersect == null ? left : and(pendingIntersect, left);
                result = null;
                continue;
            }
            Pred item;
            if (c == '[') {
                cursor++;
                item = parseClass();
            } else if (has(COMMENTS) && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f')) {
                cursor++;
                continue;
            } else {
                int lo;
                Pred esc = null;
                if (c == '\\') {
                    cursor++;
                    if (cursor >= pattern.length()) {
                        throw error("Unclosed character class");
                    }
                    char e = pattern.charAt(cursor);
                    if (e == 'Q') {
                        cursor++;
                        int end = pattern.indexOf("\\E", cursor);
                        String lit = end < 0 ? pattern.substring(cursor) : pattern.substring(cursor, end);
                        cursor = end < 0 ? pattern.length() : end + 2;
                        Pred u = NONE;
                        for (int i = 0; i < lit.length(); i++) {
                            u = or(u, single(lit.charAt(i)));
                        }
                        item = u;
                        result = result == null ? item : or(result, item);
                        continue;
                    }
                    esc = parseEscapeClass(true);
                    lo = (esc instanceof Single) ? ((Single) esc).c : -1;
                } else {
                    cursor++;
                    lo = c;
                }
                if (lo >= 0 && cursor + 1 < pattern.length() && pattern.charAt(cursor) == '-'
                        && pattern.charAt(cursor + 1) != ']') {
                    cursor++;
                    int hi;
                    char h = pattern.charAt(cursor);
                    if (h == '[') {
                        throw error("Illegal character range");
                    }
                    if (h == '\\') {
                        cursor++;
                        Pred hp = parseEscapeClass(true);
                        if (!(hp instanceof Single)) {
                            throw error("Illegal character range");
                        }
                        hi = ((Single) hp).c;
                    } else {
                        cursor++;
                        hi = h;
                    }
                    if (hi < lo) {
                        throw error("Illegal character range");
                    }
                    item = rangeCi(lo, hi);
                } else {
                    item = esc != null ? esc : single(lo);
                }
            }
            result = result == null ? item : or(result, item);
        }
        if (result == null) {
            result = NONE;
        }
        if (pendingIntersect != null) {
            result = and(pendingIntersect, result);
        }
        return negate ? not(result) : result;
    }

    // ------------------------------------------------------------------ predicates

    abstract static class Pred {
        abstract boolean is(int ch);
    }

    static final class Single extends Pred {
        final int c;

        Single(int c) {
            this.c = c;
        }

        boolean is(int ch) {
            return ch == c;
        }
    }

    static final class CiSingle extends Pred {
        final int c;
        final int lower;
        final int upper;
        final boolean unicode;

        CiSingle(int c, boolean unicode) {
            this.c = c;
            this.unicode = unicode;
            this.lower = unicode ? Character.toLowerCase(c) : asciiLower(c);
            this.upper = unicode ? Character.toUpperCase(c) : asciiUpper(c);
        }

        boolean is(int ch) {
            if (ch == c) {
                return true;
            }
            if (unicode) {
                return Character.toLowerCase(ch) == lower || Character.toUpperCase(ch) == upper;
            }
            return ch < 128 && (ch == lower || ch == upper);
        }
    }

    static int asciiLower(int c) {
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    }

    static int asciiUpper(int c) {
        return (c >= 'a' && c <= 'z') ? c - 32 : c;
    }

    private Pred single(int c) {
        if (has(CASE_INSENSITIVE)) {
            boolean u = has(UNICODE_CASE);
            if (u ? (Character.toLowerCase(c) != c || Character.toUpperCase(c) != c)
                    : ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
                return new CiSingle(c, u);
            }
        }
        return new Single(c);
    }

    private static Pred range(final int lo, final int hi) {
        return new Pred() {
            boolean is(int ch) {
                return ch >= lo && ch <= hi;
            }
        };
    }

    private Pred rangeCi(final int lo, final int hi) {
        if (!has(CASE_INSENSITIVE)) {
            return range(lo, hi);
        }
        final boolean u = has(UNICODE_CASE);
        return new Pred() {
            boolean is(int ch) {
                if (ch >= lo && ch <= hi) {
                    return true;
                }
                int up = u ? Character.toUpperCase(ch) : asciiUpper(ch);
                if (up >= lo && up <= hi) {
                    return true;
                }
                int low = u ? Character.toLowerCase(ch) : asciiLower(ch);
                return low >= lo && low <= hi;
            }
        };
    }

    private static Pred not(final Pred p) {
        return new Pred() {
            boolean is(int ch) {
                return !p.is(ch);
            }
        };
    }

    private static Pred or(final Pred a, final Pred b) {
        return new Pred() {
            boolean is(int ch) {
                return a.is(ch) || b.is(ch);
            }
        };
    }

    private static Pred and(final Pred a, final Pred b) {
        return new Pred() {
            boolean is(int ch) {
                return a.is(ch) && b.is(ch);
            }
        };
    }

    static final Pred ANY = new Pred() {
        boolean is(int ch) {
            return true;
        }
    };

    static final Pred NONE = new Pred() {
        boolean is(int ch) {
            return false;
        }
    };

    static final Pred WORD = new Pred() {
        boolean is(int ch) {
            return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
        }
    };

    static final Pred SPACE = new Pred() {
        boolean is(int ch) {
            return ch == ' ' || ch == '\t' || ch == '\n' || ch == 0x0B || ch == '\f' || ch == '\r';
        }
    };

    static final Pred HSPACE = new Pred() {
        boolean is(int ch) {
            return ch == ' ' || ch == '\t' || ch == 0xA0 || ch == 0x1680 || ch == 0x180e
                    || (ch >= 0x2000 && ch <= 0x200a) || ch == 0x202f || ch == 0x205f || ch == 0x3000;
        }
    };

    static final Pred VSPACE = new Pred() {
        boolean is(int ch) {
            return ch == '\n' || ch == 0x0B || ch == '\f' || ch == '\r' || ch == 0x85 || ch == 0x2028 || ch == 0x2029;
        }
    };

    private static Pred categoryMask(final int mask) {
        return new Pred() {
            boolean is(int ch) {
                return ((1 << Character.getType(ch)) & mask) != 0;
            }
        };
    }

    private static final String CATEGORY_NAMES = "Cn Lu Ll Lt Lm Lo Mn Me Mc Nd Nl No Zs Zl Zp Cc Cf -- Co Cs Pd Ps Pe Pc Po Sm Sc Sk So Pi Pf";

    private Pred category(String name) {
        int mask = 0;
        if (name.length() == 1) {
            char g = name.charAt(0);
            for (int t = 0; t <= 30; t++) {
                if (CATEGORY_NAMES.charAt(t * 3) == g) {
                    mask |= 1 << t;
                }
            }
            if (g == 'L' || g == 'M' || g == 'N' || g == 'Z' || g == 'C' || g == 'P' || g == 'S') {
                return categoryMask(mask);
            }
            return null;
        }
        if (name.equals("LC")) {
            return categoryMask((1 << Character.UPPERCASE_LETTER) | (1 << Character.LOWERCASE_LETTER)
                    | (1 << Character.TITLECASE_LETTER));
        }
        if (name.equals("LD")) {
            return categoryMask((1 << Character.UPPERCASE_LETTER) | (1 << Character.LOWERCASE_LETTER)
                    | (1 << Character.TITLECASE_LETTER) | (1 << Character.MODIFIER_LETTER)
                    | (1 << Character.OTHER_LETTER) | (1 << Character.DECIMAL_DIGIT_NUMBER));
        }
        int idx = CATEGORY_NAMES.indexOf(name);
        if (name.length() == 2 && idx >= 0 && idx % 3 == 0 && !name.equals("--")) {
            return categoryMask(1 << (idx / 3));
        }
        return null;
    }

    private Pred property(String name) {
        Pred p = null;
        if (name.equals("Lower")) {
            p = has(CASE_INSENSITIVE) ? range('a', 'z') : range('a', 'z');
        } else if (name.equals("Upper")) {
            p = range('A', 'Z');
        } else if (name.equals("ASCII")) {
            p = range(0, 0x7f);
        } else if (name.equals("Alpha")) {
            p = or(range('a', 'z'), range('A', 'Z'));
        } else if (name.equals("Digit")) {
            p = range('0', '9');
        } else if (name.equals("Alnum")) {
            p = or(or(range('a', 'z'), range('A', 'Z')), range('0', '9'));
        } else if (name.equals("Punct")) {
            p = PUNCT;
        } else if (name.equals("Graph")) {
            p = or(or(or(range('a', 'z'), range('A', 'Z')), range('0', '9')), PUNCT);
        } else if (name.equals("Print")) {
            p = range(0x20, 0x7e);
        } else if (name.equals("Blank")) {
            p = new Pred() {
                boolean is(int ch) {
                    return ch == ' ' || ch == '\t';
                }
            };
        } else if (name.equals("Cntrl")) {
            p = or(range(0, 0x1f), single(0x7f));
        } else if (name.equals("XDigit")) {
            p = or(or(range('0', '9'), range('a', 'f')), range('A', 'F'));
        } else if (name.equals("Space")) {
            p = SPACE;
        } else if (name.equals("javaLowerCase")) {
            p = new Pred() {
                boolean is(int ch) {
                    return Character.isLowerCase(ch);
                }
            };
        } else if (name.equals("javaUpperCase")) {
            p = new Pred() {
                boolean is(int ch) {
                    return Character.isUpperCase(ch);
                }
            };
        } else if (name.equals("javaWhitespace")) {
            p = new Pred() {
                boolean is(int ch) {
                    return Character.isWhitespace(ch);
                }
            };
        } else if (name.equals("javaDigit")) {
            p = new Pred() {
                boolean is(int ch) {
                    return Character.isDigit(ch);
                }
            };
        } else if (name.equals("javaLetter")) {
            p = new Pred() {
                boolean is(int ch) {
                    return Character.isLetter(ch);
                }
            };
        } else if (name.equals("javaLetterOrDigit")) {
            p = new Pred() {
                boolean is(int ch) {
                    return Character.isLetterOrDigit(ch);
                }
            };
        } else if (name.equals("javaAlphabetic")) {
            p = new Pred() {
                boolean is(int ch) {
                    return Character.isAlphabetic(ch);
                }
            };
        } else if (name.startsWith("Is") || name.startsWith("is")) {
            String n = name.substring(2);
            String un = n.toUpperCase().replace("_", "").replace(" ", "");
            if (un.equals("ALPHABETIC")) {
                p = new Pred() {
                    boolean is(int ch) {
                        return Character.isAlphabetic(ch);
                    }
                };
            } else if (un.equals("LETTER")) {
                p = new Pred() {
                    boolean is(int ch) {
                        return Character.isLetter(ch);
                    }
                };
            } else if (un.equals("DIGIT")) {
                p = new Pred() {
                    boolean is(int ch) {
                        return Character.isDigit(ch);
                    }
                };
            } else if (un.equals("UPPERCASE")) {
                p = new Pred() {
                    boolean is(int ch) {
                        return Character.isUpperCase(ch);
                    }
                };
            } else if (un.equals("LOWERCASE")) {
                p = new Pred() {
                    boolean is(int ch) {
                        return Character.isLowerCase(ch);
                    }
                };
            } else if (un.equals("WHITESPACE")) {
                p = new Pred() {
                    boolean is(int ch) {
                        return (ch >= 0x9 && ch <= 0xd) || ch == 0x85 || Character.isSpaceChar(ch);
                    }
                };
            } else if (un.equals("PUNCTUATION")) {
                p = category("P");
            } else if (un.equals("IDEOGRAPHIC")) {
                p = new Pred() {
                    boolean is(int ch) {
                        return Character.isIdeographic(ch);
                    }
                };
            } else {
                p = category(n);
            }
        } else if (name.startsWith("general_category=") || name.startsWith("gc=")) {
            p = category(name.substring(name.indexOf('=') + 1));
        } else {
            p = category(name);
        }
        if (p == null) {
            throw error("Unknown character property name {" + name + "}");
        }
        return p;
    }

    static final Pred PUNCT = new Pred() {
        boolean is(int ch) {
            return (ch >= 0x21 && ch <= 0x2f) || (ch >= 0x3a && ch <= 0x40) || (ch >= 0x5b && ch <= 0x60)
                    || (ch >= 0x7b && ch <= 0x7e);
        }
    };

    // ------------------------------------------------------------------ syntax tree

    abstract static class Ast {
        abstract Node compile(Pattern p, Node next);
    }

    static final class CharAst extends Ast {
        final Pred pred;

        CharAst(Pred pred) {
            this.pred = pred;
        }

        Node compile(Pattern p, Node next) {
            return new CharNode(pred, next);
        }
    }

    static final class SeqAst extends Ast {
        final List<Ast> items;

        SeqAst(List<Ast> items) {
            this.items = items;
        }

        Node compile(Pattern p, Node next) {
            Node n = next;
            for (int i = items.size() - 1; i >= 0; i--) {
                n = items.get(i).compile(p, n);
            }
            return n;
        }
    }

    static final class AltAst extends Ast {
        final List<Ast> alts;

        AltAst(List<Ast> alts) {
            this.alts = alts;
        }

        Node compile(Pattern p, Node next) {
            Node[] nodes = new Node[alts.size()];
            for (int i = 0; i < nodes.length; i++) {
                nodes[i] = alts.get(i).compile(p, next);
            }
            return new Branch(nodes);
        }
    }

    static final class GroupAst extends Ast {
        final int index;
        final Ast body;

        GroupAst(int index, Ast body) {
            this.index = index;
            this.body = body;
        }

        Node compile(Pattern p, Node next) {
            if (index < 0) {
                return body.compile(p, next);
            }
            int slot = p.localCount++;
            return new GroupHead(slot, body.compile(p, new GroupTail(slot, index, next)));
        }
    }

    static final class RepeatAst extends Ast {
        final Ast body;
        final int min;
        final int max;
        final int kind;

        RepeatAst(Ast body, int min, int max, int kind) {
            this.body = body;
            this.min = min;
            this.max = max;
            this.kind = kind;
        }

        Node compile(Pattern p, Node next) {
            if (body instanceof CharAst) {
                return new CharRepeat(((CharAst) body).pred, min, max, kind, next);
            }
            if (kind == 2) {
                return new PossessiveRepeat(body.compile(p, new LastMatch()), min, max, next);
            }
            Repeat r = new Repeat(min, max, kind == 1, p.localCount, next);
            p.localCount += 2;
            r.atom = body.compile(p, new RepeatTail(r));
            return r;
        }
    }

    static final class AnchorAst extends Ast {
        static final int CARET = 0;
        static final int CARET_ML = 1;
        static final int DOLLAR = 2;
        static final int DOLLAR_ML = 3;
        static final int WORD = 4;
        static final int NOT_WORD = 5;
        static final int BEGIN = 6;
        static final int END = 7;
        static final int END_NL = 8;
        static final int LAST_MATCH = 9;
        final int type;

        AnchorAst(int type) {
            this.type = type;
        }

        Node compile(Pattern p, Node next) {
            return new Anchor(type, next);
        }
    }

    static final class BackRefAst extends Ast {
        final int group;
        final boolean ci;

        BackRefAst(int group, boolean ci) {
            this.group = group;
            this.ci = ci;
        }

        Node compile(Pattern p, Node next) {
            return new BackRef(group, ci, next);
        }
    }

    static final class LookAst extends Ast {
        static final int AHEAD = 0;
        static final int NOT_AHEAD = 1;
        static final int BEHIND = 2;
        static final int NOT_BEHIND = 3;
        final int type;
        final Ast body;

        LookAst(int type, Ast body) {
            this.type = type;
            this.body = body;
        }

        Node compile(Pattern p, Node next) {
            if (type == AHEAD || type == NOT_AHEAD) {
                return new Look(type, body.compile(p, new LastMatch()), -1, next);
            }
            int slot = p.localCount++;
            return new Look(type, body.compile(p, new BehindEnd(slot)), slot, next);
        }
    }

    static final class AtomicAst extends Ast {
        final Ast body;

        AtomicAst(Ast body) {
            this.body = body;
        }

        Node compile(Pattern p, Node next) {
            return new Atomic(body.compile(p, new LastMatch()), next);
        }
    }

    // ------------------------------------------------------------------ matching nodes

    abstract static class Node {
        abstract boolean match(Matcher m, int i, CharSequence s);
    }

    /** End of the whole pattern. */
    static final class End extends Node {
        boolean match(Matcher m, int i, CharSequence s) {
            if (m.acceptMode == Matcher.ENDANCHOR && i != m.to) {
                return false;
            }
            m.last = i;
            return true;
        }
    }

    /** End of an independent sub-pattern: records where it ended. */
    static final class LastMatch extends Node {
        boolean match(Matcher m, int i, CharSequence s) {
            m.last = i;
            return true;
        }
    }

    static final class BehindEnd extends Node {
        final int slot;

        BehindEnd(int slot) {
            this.slot = slot;
        }

        boolean match(Matcher m, int i, CharSequence s) {
            return i == m.locals[slot];
        }
    }

    static final class CharNode extends Node {
        final Pred pred;
        final Node next;

        CharNode(Pred pred, Node next) {
            this.pred = pred;
            this.next = next;
        }

        boolean match(Matcher m, int i, CharSequence s) {
            return i < m.to && pred.is(s.charAt(i)) && next.match(m, i + 1, s);
        }
    }

    static final class CharRepeat extends Node {
        final Pred pred;
        final int min;
        final int max;
        final int kind;
        final Node next;

        CharRepeat(Pred pred, int min, int max, int kind, Node next) {
            this.pred = pred;
            this.min = min;
            this.max = max;
            this.kind = kind;
            this.next = next;
        }

        boolean match(Matcher m, int i, CharSequence s) {
            int to = m.to;
            int j = i;
            int n = 0;
            while (n < min) {
                if (j >= to || !pred.is(s.charAt(j))) {
                    return false;
                }
                j++;
                n++;
            }
            if (kind == 1) {
                for (;;) {
                    if (next.match(m, j, s)) {
                        return true;
                    }
                    if (n >= max || j >= to || !pred.is(s.charAt(j))) {
                        return false;
                    }
                    j++;
                    n++;
                }
            }
            int base = j;
            while (n < max && j < to && pred.is(s.charAt(j))) {
                j++;
                n++;
            }
            if (kind == 2) {
                return next.match(m, j, s);
            }
            while (j >= base) {
                if (next.match(m, j, s)) {
                    return true;
                }
                j--;
            }
            return false;
        }
    }

    static final class Branch extends Node {
        final Node[] alts;

        Branch(Node[] alts) {
            this.alts = alts;
        }

        boolean match(Matcher m, int i, CharSequence s) {
            for (Node n : alts) {
                if (n.match(m, i, s)) {
                    return true;
                }
            }
            return false;
        }
    }

    static final class GroupHead extends Node {
        final int slot;
        final Node next;

        GroupHead(int slot, Node next) {
            this.slot = slot;
            this.next = next;
        }

        boolean match(Matcher m, int i, CharSequence s) {
            int save = m.locals[slot];
            m.locals[slot] = i;
            boolean r = next.match(m, i, s);
            m.locals[slot] = save;
            return r;
        }
    }

    static final class GroupTail extends Node {
        final int slot;
        final int group;
        final Node next;

        GroupTail(int slot, int group, Node next) {
            this.slot = slot;
            this.group = group;
            this.next = next;
        }

        boolean match(Matcher m, int i, CharSequence s) {
            int[] g = m.groups;
            int s0 = g[2 * group];
            int e0 = g[2 * group + 1];
            g[2 * group] = m.locals[slot];
            g[2 * group + 1] = i;
            if (next.match(m, i, s)) {
                return true;
            }
            g[2 * group] = s0;
            g[2 * group + 1] = e0;
            return false;
        }
    }

    static final class Repeat extends Node {
        final int min;
        final int max;
        final boolean lazy;
        final int countSlot;
        final int posSlot;
        final Node next;
        Node atom;

        Repeat(int min, int max, boolean lazy, int slot, Node next) {
            this.min = min;
            this.max = max;
            this.lazy = lazy;
            this.countSlot = slot;
            this.posSlot = slot + 1;
            this.next = next;
        }

        boolean match(Matcher m, int i, CharSequence s) {
            int[] l = m.locals;
            int saveCount = l[countSlot];
            int savePos = l[posSlot];
            l[countSlot] = 0;
            l[posSlot] = -1;
            boolean r = iterate(m, i, s);
            l[countSlot] = saveCount;
            l[posSlot] = savePos;
            return r;
        }

        boolean iterate(Matcher m, int i, CharSequence s) {
            int[] l = m.locals;
            int count = l[countSlot];
            int pos = l[posSlot];
            if (count >= min && i == pos) {
                // an iteration matched nothing: stop repeating
                return next.match(m, i, s);
            }
            if (count < min) {
                l[countSlot] = count + 1;
                l[posSlot] = i;
                boolean r = atom.match(m, i, s);
                l[countSlot] = count;
                l[posSlot] = pos;
                return r;
            }
            if (lazy) {
                if (next.match(m, i, s)) {
                    return true;
                }
                if (count < max) {
                    l[countSlot] = count + 1;
                    l[posSlot] = i;
                    boolean r = atom.match(m, i, s);
                    l[countSlot] = count;
                    l[posSlot] = pos;
                    return r;
                }
                return false;
            }
            if (count < max) {
                l[countSlot] = count + 1;
                l[posSlot] = i;
                boolean r = atom.match(m, i, s);
                l[countSlot] = count;
                l[posSlot] = pos;
                if (r) {
                    return true;
                }
            }
            return next.match(m, i, s);
        }
    }

    static final class RepeatTail extends Node {
        final Repeat repeat;

        RepeatTail(Repeat repeat) {
            this.repeat = repeat;
        }

        boolean match(Matcher m, int i, CharSequence s) {
            return repeat.iterate(m, i, s);
        }
    }

    static final class PossessiveRepeat extends Node {
        final Node atom;
        final int min;
        final int max;
        final Node next;

        PossessiveRepeat(Node atom, int min, int max, Node next) {
            this.atom = atom;
            this.min = min;
            this.max = max;
            this.next = next;
        }

        boolean match(Matcher m, int i, CharSequence s) {
            int n = 0;
            while (n < max) {
                if (!atom.match(m, i, s)) {
                    break;
                }
                n++;
                if (m.last == i) {
                    break;
                }
                i = m.last;
            }
            if (n < min) {
                return false;
            }
            return next.match(m, i, s);
        }
    }

    static final class Anchor extends Node {
        final int type;
        final Node next;

        Anchor(int type, Node next) {
            this.type = type;
            this.next = next;
        }

        private static boolean isWord(CharSequence s, int i) {
            char ch = s.charAt(i);
            return ch == '_' || Character.isLetterOrDigit(ch);
        }

        boolean match(Matcher m, int i, CharSequence s) {
            int from = m.from;
            int to = m.to;
            switch (type) {
                case AnchorAst.CARET:
                case AnchorAst.BEGIN:
                    return i == from && next.match(m, i, s);
                case AnchorAst.CARET_ML:
                    if (i > from) {
                        char ch = s.charAt(i - 1);
                        if (ch != '\n' && ch != '\r' && (ch | 1) != '\u2029' && ch != '\u0085') {
                            return false;
                        }
                        if (ch == '\r' && i < to && s.charAt(i) == '\n') {
                            return false;
                        }
                        if (i == to) {
                            return false;
                        }
                    }
                    return next.match(m, i, s);
                case AnchorAst.DOLLAR:
                case AnchorAst.DOLLAR_ML: {
                    boolean multiline = type == AnchorAst.DOLLAR_ML;
                    if (!multiline) {
                        if (i < to - 2) {
                            return false;
                        }
                        if (i == to - 2) {
                            if (s.charAt(i) != '\r' || s.charAt(i + 1) != '\n') {
                                return false;
                            }
                            return next.match(m, i, s);
                        }
                    }
                    if (i < to) {
                        char ch = s.charAt(i);
                        if (ch == '\n') {
                            if (i > 0 && s.charAt(i - 1) == '\r') {
                                return false;
                            }
                            if (multiline) {
                                return next.match(m, i, s);
                            }
                        } else if (ch == '\r' || ch == '\u0085' || (ch | 1) == '\u2029') {
                            if (multiline) {
                                return next.match(m, i, s);
                            }
                        } else {
                            return false;
                        }
                    }
                    return next.match(m, i, s);
                }
                case AnchorAst.END:
                    return i == to && next.match(m, i, s);
                case AnchorAst.END_NL: {
                    if (i == to) {
                        return next.match(m, i, s);
                    }
                    if (i == to - 1 && s.charAt(i) == '\n') {
                        return next.match(m, i, s);
                    }
                    if (i == to - 2 && s.charAt(i) == '\r' && s.charAt(i + 1) == '\n') {
                        return next.match(m, i, s);
                    }
                    return false;
                }
                case AnchorAst.LAST_MATCH: {
                    int lastEnd = m.oldLast < 0 ? from : m.oldLast;
                    return i == lastEnd && next.match(m, i, s);
                }
                default: {
                    boolean left = i > from && isWord(s, i - 1);
                    boolean right = i < to && isWord(s, i);
                    boolean boundary = left ^ right;
                    if (type == AnchorAst.NOT_WORD) {
                        boundary = !boundary;
                    }
                    return boundary && next.match(m, i, s);
                }
            }
        }
    }

    static final class BackRef extends Node {
        final int group;
        final boolean ci;
        final Node next;

        BackRef(int group, boolean ci, Node next) {
            this.group = group;
            this.ci = ci;
            this.next = next;
        }

        boolean match(Matcher m, int i, CharSequence s) {
            if (group >= m.groups.length / 2) {
                return false;
            }
            int gs = m.groups[2 * group];
            int ge = m.groups[2 * group + 1];
            if (gs < 0) {
                return false;
            }
            int len = ge - gs;
            if (i + len > m.to) {
                return false;
            }
            for (int k = 0; k < len; k++) {
                char a = s.charAt(gs + k);
                char b = s.charAt(i + k);
                if (a != b) {
                    if (!ci || (asciiLower(a) != asciiLower(b) && Character.toLowerCase(a) != Character.toLowerCase(b))) {
                        return false;
                    }
                }
            }
            return next.match(m, i + len, s);
        }
    }

    static final class Look extends Node {
        final int type;
        final Node cond;
        final int slot;
        final Node next;

        Look(int type, Node cond, int slot, Node next) {
            this.type = type;
            this.cond = cond;
            this.slot = slot;
            this.next = next;
        }

        boolean match(Matcher m, int i, CharSequence s) {
            int savedLast = m.last;
            boolean found;
            if (type == LookAst.AHEAD || type == LookAst.NOT_AHEAD) {
                int savedTo = m.to;
                int savedMode = m.acceptMode;
                m.acceptMode = Matcher.NOANCHOR;
                found = cond.match(m, i, s);
                m.to = savedTo;
                m.acceptMode = savedMode;
            } else {
                int save = m.locals[slot];
                m.locals[slot] = i;
                found = false;
                for (int j = i; j >= m.from && !found; j--) {
                    found = cond.match(m, j, s);
                }
                m.locals[slot] = save;
            }
            m.last = savedLast;
            boolean positive = type == LookAst.AHEAD || type == LookAst.BEHIND;
            return (found == positive) && next.match(m, i, s);
        }
    }

    static final class Atomic extends Node {
        final Node cond;
        final Node next;

        Atomic(Node cond, Node next) {
            this.cond = cond;
            this.next = next;
        }

        boolean match(Matcher m, int i, CharSequence s) {
            if (!cond.match(m, i, s)) {
                return false;
            }
            return next.match(m, m.last, s);
        }
    }
}
