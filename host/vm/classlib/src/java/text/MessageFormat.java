package java.text;

import java.util.ArrayList;
import java.util.Locale;

// Messages made of literal text and argument references: "{n}" formats argument n as text
// (numbers through the default number format), "{n,number}" with the number format,
// "{n,number,integer|percent|currency}" with those, "{n,number,<pattern>}" with a DecimalFormat of
// the pattern. A quote starts and ends quoted text ('' is one quote). Date, time and choice
// formats are not supported: a pattern naming them is refused.
public class MessageFormat extends Format {
    private static final long serialVersionUID = 6479157306784022952L;

    private Locale locale;
    private String pattern;
    // The pattern as pieces: a literal text (String) or an argument reference (Argument).
    private transient ArrayList<Object> pieces = new ArrayList<>();

    private static final class Argument {
        final int index;
        final NumberFormat format;   // null: by the argument's kind

        Argument(int index, NumberFormat format) {
            this.index = index;
            this.format = format;
        }
    }

    public MessageFormat(String pattern) {
        this(pattern, Locale.getDefault());
    }

    public MessageFormat(String pattern, Locale locale) {
        this.locale = locale;
        applyPattern(pattern);
    }

    public void setLocale(Locale locale) {
        this.locale = locale;
    }

    public Locale getLocale() {
        return locale;
    }

    public void applyPattern(String pattern) {
        ArrayList<Object> out = new ArrayList<>();
        StringBuilder text = new StringBuilder();
        boolean quoted = false;
        int i = 0;
        int n = pattern.length();
        while (i < n) {
            char c = pattern.charAt(i);
            if (c == '\'') {
                if (i + 1 < n && pattern.charAt(i + 1) == '\'') {
                    text.append('\'');
                    i += 2;
                } else {
                    quoted = !quoted;
                    i++;
                }
            } else if (c == '{' && !quoted) {
                if (text.length() > 0) {
                    out.add(text.toString());
                    text.setLength(0);
                }
                i = parseArgument(pattern, i + 1, out);
            } else {
                text.append(c);
                i++;
            }
        }
        if (text.length() > 0) {
            out.add(text.toString());
        }
        this.pieces = out;
        this.pattern = pattern;
    }

    // Reads the argument reference after "{" at `from` up to its "}" and adds it; the position
    // after the "}".
    private int parseArgument(String p, int from, ArrayList<Object> out) {
        StringBuilder[] seg = { new StringBuilder(), new StringBuilder(), new StringBuilder() };
        int part = 0;
        int depth = 0;
        boolean quoted = false;
        for (int i = from; i < p.length(); i++) {
            char c = p.charAt(i);
            if (part < 2) {
                if (c == ',') {
                    part++;
                    continue;
                }
                if (c == '}') {
                    out.add(makeArgument(seg));
                    return i + 1;
                }
                seg[part].append(c);
                continue;
            }
            // the style: quotes and nested braces stay in it
            if (c == '\'') {
                quoted = !quoted;
            } else if (!quoted && c == '{') {
                depth++;
            } else if (!quoted && c == '}') {
                if (depth == 0) {
                    out.add(makeArgument(seg));
                    return i + 1;
                }
                depth--;
            }
            seg[2].append(c);
        }
        throw new IllegalArgumentException("Unmatched braces in the pattern.");
    }

    private Argument makeArgument(StringBuilder[] seg) {
        String num = seg[0].toString();
        int index;
        try {
            index = Integer.parseInt(num);
        } catch (NumberFormatException e) {
            throw new IllegalArgumentException("can't parse argument number: " + num, e);
        }
        if (index < 0) {
            throw new IllegalArgumentException("negative argument number: " + index);
        }
        String type = seg[1].toString().trim().toLowerCase(Locale.ROOT);
        String style = seg[2].toString();
        if (type.isEmpty()) {
            return new Argument(index, null);
        }
        if (!type.equals("number")) {
            throw new IllegalArgumentException("unknown format type: " + seg[1]);
        }
        switch (style.trim().toLowerCase(Locale.ROOT)) {
        case "":
            return new Argument(index, NumberFormat.getInstance(locale));
        case "integer":
            return new Argument(index, NumberFormat.getIntegerInstance(locale));
        case "percent":
            return new Argument(index, NumberFormat.getPercentInstance(locale));
        case "currency":
            return new Argument(index, NumberFormat.getCurrencyInstance(locale));
        default:
            return new Argument(index, new DecimalFormat(style));
        }
    }

    public String toPattern() {
        return pattern;
    }

    public static String format(String pattern, Object... arguments) {
        return new MessageFormat(pattern).format(arguments);
    }

    public final StringBuffer format(Object[] arguments, StringBuffer result, FieldPosition pos) {
        for (Object piece : pieces) {
            if (piece instanceof String) {
                result.append((String) piece);
                continue;
            }
            Argument a = (Argument) piece;
            if (arguments == null || a.index >= arguments.length) {
                result.append('{').append(a.index).append('}');
                continue;
            }
            Object obj = arguments[a.index];
            if (obj == null) {
                result.append("null");
            } else if (a.format != null) {
                a.format.format(obj, result, new FieldPosition(0));
            } else if (obj instanceof Number) {
                NumberFormat.getInstance(locale).format(obj, result, new FieldPosition(0));
            } else if (obj instanceof String) {
                result.append((String) obj);
            } else {
                result.append(obj.toString());
            }
        }
        return result;
    }

    public final StringBuffer format(Object arguments, StringBuffer result, FieldPosition pos) {
        return format((Object[]) arguments, result, pos);
    }

    public Object parseObject(String source, ParsePosition pos) {
        throw new UnsupportedOperationException("MessageFormat.parseObject");
    }

    public Object clone() {
        MessageFormat other = (MessageFormat) super.clone();
        other.pieces = new ArrayList<>(pieces);
        return other;
    }

    public boolean equals(Object obj) {
        return obj instanceof MessageFormat && ((MessageFormat) obj).pattern.equals(pattern)
                && ((MessageFormat) obj).locale.equals(locale);
    }

    public int hashCode() {
        return pattern.hashCode();
    }
}
