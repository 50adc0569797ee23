package graphs;

import java.util.*;

// Graph algorithms over a generated graph: BFS, DFS, Dijkstra with a priority queue (ties included),
// topological sort, union-find with Kruskal, strongly connected components and Floyd-Warshall.
public class Main {
    static final class Edge implements Comparable<Edge> {
        final int from, to, w;
        Edge(int f, int t, int w) { from = f; to = t; this.w = w; }
        public int compareTo(Edge o) { return Integer.compare(w, o.w); }   // ties on purpose
        public String toString() { return from + "-" + to + "(" + w + ")"; }
    }

    static int[] parent;
    static int find(int x) { while (parent[x] != x) { parent[x] = parent[parent[x]]; x = parent[x]; } return x; }

    static int counter;
    static int[] index, low;
    static boolean[] onStack;
    static Deque<Integer> stack;
    static List<List<Integer>> sccs;

    static void strong(List<List<Edge>> g, int v) {
        index[v] = low[v] = ++counter;
        stack.push(v);
        onStack[v] = true;
        for (Edge e : g.get(v)) {
            if (index[e.to] == 0) { strong(g, e.to); low[v] = Math.min(low[v], low[e.to]); }
            else if (onStack[e.to]) low[v] = Math.min(low[v], index[e.to]);
        }
        if (low[v] == index[v]) {
            List<Integer> comp = new ArrayList<Integer>();
            int w;
            do { w = stack.pop(); onStack[w] = false; comp.add(w); } while (w != v);
            Collections.sort(comp);
            sccs.add(comp);
        }
    }

    public static void main(String[] args) {
        int n = 60;
        Random r = new Random(77);
        List<List<Edge>> g = new ArrayList<List<Edge>>();
        for (int i = 0; i < n; i++) g.add(new ArrayList<Edge>());
        List<Edge> all = new ArrayList<Edge>();
        for (int i = 0; i < 240; i++) {
            int a = r.nextInt(n), b = r.nextInt(n);
            if (a == b) continue;
            Edge e = new Edge(a, b, 1 + r.nextInt(9));
            g.get(a).add(e);
            all.add(e);
        }
        // BFS levels from 0.
        int[] dist = new int[n];
        Arrays.fill(dist, -1);
        ArrayDeque<Integer> q = new ArrayDeque<Integer>();
        q.add(0); dist[0] = 0;
        while (!q.isEmpty()) { int v = q.poll(); for (Edge e : g.get(v)) if (dist[e.to] < 0) { dist[e.to] = dist[v] + 1; q.add(e.to); } }
        System.out.println("bfs " + Arrays.toString(dist));
        // Iterative DFS order.
        boolean[] seen = new boolean[n];
        StringBuilder order = new StringBuilder();
        Deque<Integer> st = new ArrayDeque<Integer>();
        st.push(0);
        while (!st.isEmpty()) {
            int v = st.pop();
            if (seen[v]) continue;
            seen[v] = true;
            order.append(v).append(' ');
            for (int k = g.get(v).size() - 1; k >= 0; k--) if (!seen[g.get(v).get(k).to]) st.push(g.get(v).get(k).to);
        }
        System.out.println("dfs " + order);
        // Dijkstra: the order in which equal-distance vertices are settled follows the queue's heap.
        long[] best = new long[n];
        Arrays.fill(best, Long.MAX_VALUE);
        best[0] = 0;
        PriorityQueue<long[]> pq = new PriorityQueue<long[]>(11, new Comparator<long[]>() {
            public int compare(long[] x, long[] y) { return Long.compare(x[0], y[0]); }
        });
        pq.add(new long[]{0, 0});
        StringBuilder settled = new StringBuilder();
        while (!pq.isEmpty()) {
            long[] top = pq.poll();
            int v = (int) top[1];
            if (top[0] > best[v]) continue;
            settled.append(v).append(':').append(top[0]).append(' ');
            for (Edge e : g.get(v)) if (best[v] + e.w < best[e.to]) { best[e.to] = best[v] + e.w; pq.add(new long[]{best[e.to], e.to}); }
        }
        System.out.println("dijkstra " + settled);
        // Kruskal on the undirected view: sorting is stable, so equal weights keep input order.
        List<Edge> sorted = new ArrayList<Edge>(all);
        Collections.sort(sorted);
        parent = new int[n];
        for (int i = 0; i < n; i++) parent[i] = i;
        int weight = 0; List<Edge> tree = new ArrayList<Edge>();
        for (Edge e : sorted) { int a = find(e.from), b = find(e.to); if (a != b) { parent[a] = b; weight += e.w; tree.add(e); } }
        System.out.println("mst weight " + weight + " edges " + tree.size() + " first " + tree.subList(0, 8));
        // PriorityQueue of edges: poll order with ties.
        PriorityQueue<Edge> epq = new PriorityQueue<Edge>(all.subList(0, 30));
        StringBuilder polled = new StringBuilder();
        while (!epq.isEmpty()) polled.append(epq.poll()).append(' ');
        System.out.println("edge queue " + polled);
        // Strongly connected components (Tarjan).
        counter = 0; index = new int[n]; low = new int[n]; onStack = new boolean[n]; stack = new ArrayDeque<Integer>(); sccs = new ArrayList<List<Integer>>();
        List<List<Edge>> light = new ArrayList<List<Edge>>();   // only the light edges: a sparser graph with several components
        for (int v = 0; v < n; v++) {
            List<Edge> out = new ArrayList<Edge>();
            for (Edge e : g.get(v)) if (e.w <= 3) out.add(e);
            light.add(out);
        }
        for (int v = 0; v < n; v++) if (index[v] == 0) strong(light, v);
        int largest = 0;
        for (List<Integer> c : sccs) largest = Math.max(largest, c.size());
        System.out.println("scc count " + sccs.size() + " largest " + largest + " components " + sccs);
        // Topological order of the DAG made of the edges that go forward in a random ranking (Kahn, smallest vertex first).
        int[] rank = new int[n];
        List<Integer> perm = new ArrayList<Integer>();
        for (int i = 0; i < n; i++) perm.add(i);
        Collections.shuffle(perm, new Random(5));
        for (int i = 0; i < n; i++) rank[perm.get(i)] = i;
        int[] indeg = new int[n];
        List<List<Integer>> dag = new ArrayList<List<Integer>>();
        for (int i = 0; i < n; i++) dag.add(new ArrayList<Integer>());
        for (Edge e : all) if (rank[e.from] < rank[e.to]) { dag.get(e.from).add(e.to); indeg[e.to]++; }
        TreeSet<Integer> ready = new TreeSet<Integer>();
        for (int i = 0; i < n; i++) if (indeg[i] == 0) ready.add(i);
        StringBuilder topo = new StringBuilder();
        while (!ready.isEmpty()) { int v = ready.pollFirst(); topo.append(v).append(' '); for (int w : dag.get(v)) if (--indeg[w] == 0) ready.add(w); }
        System.out.println("topo " + topo);
        // Floyd-Warshall on the first 25 vertices.
        int m = 25;
        int[][] d = new int[m][m];
        for (int[] row : d) Arrays.fill(row, 1 << 20);
        for (int i = 0; i < m; i++) d[i][i] = 0;
        for (Edge e : all) if (e.from < m && e.to < m) d[e.from][e.to] = Math.min(d[e.from][e.to], e.w);
        for (int k = 0; k < m; k++) for (int i = 0; i < m; i++) for (int j = 0; j < m; j++) if (d[i][k] + d[k][j] < d[i][j]) d[i][j] = d[i][k] + d[k][j];
        long h = 0;
        for (int[] row : d) for (int v : row) h = h * 31 + v;
        System.out.println("floyd " + h + " d[0] " + Arrays.toString(d[0]));
    }
}
