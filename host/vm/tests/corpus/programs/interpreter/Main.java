package interpreter;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

// A small expression language: tokenizer, recursive-descent parser to a tree, and an evaluator with variables and functions.
public class Main {
    static final class Token {
        final char kind; final String text; final long num;
        Token(char kind, String text, long num) { this.kind = kind; this.text = text; this.num = num; }
        public String toString() { return kind == 'n' ? Long.toString(num) : text; }
    }

    static List<Token> lex(String src) {
        List<Token> out = new ArrayList<Token>();
        int i = 0;
        while (i < src.length()) {
            char c = src.charAt(i);
            if (Character.isWhitespace(c)) { i++; continue; }
            if (Character.isDigit(c)) {
                long v = 0;
                while (i < src.length() && Character.isDigit(src.charAt(i))) v = v * 10 + (src.charAt(i++) - '0');
                out.add(new Token('n', null, v));
            } else if (Character.isLetter(c)) {
                int s = i;
                while (i < src.length() && Character.isLetterOrDigit(src.charAt(i))) i++;
                out.add(new Token('i', src.substring(s, i), 0));
            } else if ("=<>!".indexOf(c) >= 0 && i + 1 < src.length() && src.charAt(i + 1) == '=') {
                out.add(new Token('o', src.substring(i, i + 2), 0));
                i += 2;
            } else if ("+-*/%()<>=;,?:".indexOf(c) >= 0) {
                out.add(new Token('o', String.valueOf(c), 0));
                i++;
            } else {
                throw new IllegalArgumentException("bad character '" + c + "' at " + i);
            }
        }
        out.add(new Token('e', "<end>", 0));
        return out;
    }

    abstract static class Expr { abstract long eval(Env env); }
    static final class Num extends Expr { final long v; Num(long v) { this.v = v; } long eval(Env e) { return v; } }
    static final class Var extends Expr { final String n; Var(String n) { this.n = n; } long eval(Env e) { return e.get(n); } }
    static final class Assign extends Expr {
        final String n; final Expr v;
        Assign(String n, Expr v) { this.n = n; this.v = v; }
        long eval(Env e) { long x = v.eval(e); e.vars.put(n, x); return x; }
    }
    static final class Cond extends Expr {
        final Expr c, a, b;
        Cond(Expr c, Expr a, Expr b) { this.c = c; this.a = a; this.b = b; }
        long eval(Env e) { return c.eval(e) != 0 ? a.eval(e) : b.eval(e); }
    }
    static final class Bin extends Expr {
        final String op; final Expr l, r;
        Bin(String op, Expr l, Expr r) { this.op = op; this.l = l; this.r = r; }
        long eval(Env e) {
            long a = l.eval(e), b = r.eval(e);
            switch (op) {
                case "+": return a + b;
                case "-": return a - b;
                case "*": return a * b;
                case "/": if (b == 0) throw new ArithmeticException("division by zero in script"); return a / b;
                case "%": return a % b;
                case "<": return a < b ? 1 : 0;
                case ">": return a > b ? 1 : 0;
                case "<=": return a <= b ? 1 : 0;
                case ">=": return a >= b ? 1 : 0;
                case "==": return a == b ? 1 : 0;
                case "!=": return a != b ? 1 : 0;
                default: throw new IllegalStateException(op);
            }
        }
    }
    static final class Call extends Expr {
        final String fn; final List<Expr> args;
        Call(String fn, List<Expr> args) { this.fn = fn; this.args = args; }
        long eval(Env e) {
            Func f = e.funcs.get(fn);
            if (f == null) throw new IllegalArgumentException("unknown function " + fn);
            Env local = new Env(e.funcs);
            for (int i = 0; i < f.params.size(); i++) local.vars.put(f.params.get(i), args.get(i).eval(e));
            e.calls++;
            long r = f.body.eval(local);
            e.calls += local.calls;
            return r;
        }
    }
    static final class Func { final List<String> params; final Expr body; Func(List<String> p, Expr b) { params = p; body = b; } }

    static final class Env {
        final Map<String, Long> vars = new HashMap<String, Long>();
        final Map<String, Func> funcs;
        long calls;
        Env(Map<String, Func> funcs) { this.funcs = funcs; }
        long get(String n) {
            Long v = vars.get(n);
            if (v == null) throw new IllegalArgumentException("undefined variable " + n);
            return v;
        }
    }

    static final class Parser {
        final List<Token> toks; int pos;
        Parser(List<Token> t) { toks = t; }
        Token peek() { return toks.get(pos); }
        boolean is(String s) { Token t = peek(); return t.kind == 'o' && t.text.equals(s); }
        void expect(String s) { if (!is(s)) throw new IllegalArgumentException("expected " + s + " but got " + peek()); pos++; }
        Expr expr() {
            Expr c = comparison();
            if (is("?")) { pos++; Expr a = expr(); expect(":"); Expr b = expr(); return new Cond(c, a, b); }
            return c;
        }
        Expr comparison() {
            Expr l = sum();
            while (is("<") || is(">") || is("<=") || is(">=") || is("==") || is("!=")) { String op = toks.get(pos++).text; l = new Bin(op, l, sum()); }
            return l;
        }
        Expr sum() {
            Expr l = product();
            while (is("+") || is("-")) { String op = toks.get(pos++).text; l = new Bin(op, l, product()); }
            return l;
        }
        Expr product() {
            Expr l = unary();
            while (is("*") || is("/") || is("%")) { String op = toks.get(pos++).text; l = new Bin(op, l, unary()); }
            return l;
        }
        Expr unary() {
            if (is("-")) { pos++; return new Bin("-", new Num(0), unary()); }
            return primary();
        }
        Expr primary() {
            Token t = toks.get(pos++);
            if (t.kind == 'n') return new Num(t.num);
            if (t.kind == 'i') {
                if (is("=")) { pos++; return new Assign(t.text, expr()); }
                if (is("(")) {
                    pos++;
                    List<Expr> args = new ArrayList<Expr>();
                    if (!is(")")) { args.add(expr()); while (is(",")) { pos++; args.add(expr()); } }
                    expect(")");
                    return new Call(t.text, args);
                }
                return new Var(t.text);
            }
            if (t.kind == 'o' && t.text.equals("(")) { Expr e = expr(); expect(")"); return e; }
            throw new IllegalArgumentException("unexpected " + t);
        }
    }

    static String run(Env env, String src) {
        try {
            if (src.startsWith("def ")) {
                int eq = src.indexOf('=');
                String head = src.substring(4, eq).trim();
                String name = head.substring(0, head.indexOf('('));
                List<String> params = new ArrayList<String>();
                for (String p : head.substring(head.indexOf('(') + 1, head.indexOf(')')).split(",")) if (p.trim().length() > 0) params.add(p.trim());
                Parser p = new Parser(lex(src.substring(eq + 1)));
                env.funcs.put(name, new Func(params, p.expr()));
                return "defined " + name + "/" + params.size();
            }
            Parser p = new Parser(lex(src));
            Expr e = p.expr();
            if (p.peek().kind != 'e') throw new IllegalArgumentException("trailing " + p.peek());
            return Long.toString(e.eval(env));
        } catch (IllegalArgumentException e) {
            return "error: " + e.getMessage();
        } catch (ArithmeticException e) {
            return "arith: " + e.getMessage();
        }
    }

    public static void main(String[] args) {
        Env env = new Env(new HashMap<String, Func>());
        String[] program = {
            "1 + 2 * 3", "(1 + 2) * 3", "-4 - -4", "7 / 2 * 2 + 7 % 2", "x = 10", "y = x * x - 1", "x < y ? x : y",
            "def fact(n) = n <= 1 ? 1 : n * fact(n - 1)", "fact(10)", "fact(20)",
            "def fib(n) = n < 2 ? n : fib(n - 1) + fib(n - 2)", "fib(18)",
            "def gcd(a, b) = b == 0 ? a : gcd(b, a % b)", "gcd(1071, 462)", "gcd(fact(12), 2 * 3 * 5 * 7 * 11 * 13 * 17)",
            "def ack(m, n) = m == 0 ? n + 1 : (n == 0 ? ack(m - 1, 1) : ack(m - 1, ack(m, n - 1)))", "ack(2, 3)",
            "1 / (x - 10)", "z + 1", "3 +", "4 $ 4", "nofn(1)", "(((((1)))))", "2 * (3 + 4) * (5 - 6) * -1",
            "big = 4000000000 * 4000000000", "big / 3",
        };
        for (String line : program) System.out.println(line + "  =>  " + run(env, line));
        System.out.println("calls " + env.calls + " vars " + new java.util.TreeMap<String, Long>(env.vars));
    }
}
