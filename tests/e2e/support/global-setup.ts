import { build, type InlineConfig } from 'vite'
import { createServer, type Server } from 'node:http'
import { mkdir, mkdtemp, readFile, rm, stat } from 'node:fs/promises'
import { extname, join, normalize, sep } from 'node:path'
import { fileURLToPath } from 'node:url'
import type { TestProject } from 'vitest/node'

const repo = fileURLToPath(new URL('../../../', import.meta.url))
const distDir = join(repo, 'dist')

const types: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.woff2': 'font/woff2',
  '.ttf': 'font/ttf',
  '.wasm': 'application/wasm',
}

async function fileFor(dir: string, urlPath: string): Promise<string | null> {
  const rel = normalize(decodeURIComponent(urlPath)).replace(/^([/\\])+/, '')
  const path = join(dir, rel)
  // Stay inside the served folder whatever the request path says.
  if (path !== dir && !path.startsWith(dir + sep)) return null
  const info = await stat(path).catch(() => null)
  if (info?.isDirectory()) return fileFor(dir, join(rel, 'index.html'))
  return info?.isFile() ? path : null
}

const hashedAsset = /^\/assets\/[^/]+-[\w-]{8}\.\w+$/

function serve(harnessDir: string): Promise<Server> {
  const server = createServer(async (req, res) => {
    const { pathname } = new URL(req.url ?? '/', 'http://127.0.0.1')
    const [dir, rest] = pathname === '/harness' || pathname.startsWith('/harness/')
      ? [harnessDir, pathname.slice('/harness'.length)]
      : [distDir, pathname]
    const path = await fileFor(dir, rest || '/').catch(() => null)
    if (!path) {
      res.writeHead(404, { 'content-type': 'text/plain' }).end('not found')
      return
    }
    res.writeHead(200, {
      'content-type': types[extname(path)] ?? 'application/octet-stream',
      // Built assets carry their content hash in the name, so a page opened again in the same browser reuses them.
      'cache-control': hashedAsset.test(rest) ? 'max-age=31536000, immutable' : 'no-store',
    })
    res.end(await readFile(path))
  })
  return new Promise((resolve, reject) => {
    server.once('error', reject)
    server.listen(0, '127.0.0.1', () => resolve(server))
  })
}

// The runner sets NODE_ENV to "test", which would give development React: slower, and not what ships.
async function productionBuild(config: InlineConfig): Promise<void> {
  const before = process.env.NODE_ENV
  process.env.NODE_ENV = 'production'
  try {
    await build(config)
  } finally {
    process.env.NODE_ENV = before
  }
}

// Builds the harness once per run and serves it under /harness/, and dist/ at /. Each run builds
// into its own folder, so runs started side by side never serve each other's half-written files.
export default async function setup(project: TestProject) {
  await mkdir(join(repo, 'build'), { recursive: true })
  const harnessDir = await mkdtemp(join(repo, 'build', 'harness-run-'))
  await productionBuild({
    configFile: join(repo, 'vite.harness.config.ts'),
    logLevel: 'warn',
    build: { outDir: harnessDir, emptyOutDir: true },
  })
  if (!(await stat(join(distDir, 'index.html')).catch(() => null))) {
    await productionBuild({ configFile: join(repo, 'vite.config.ts'), logLevel: 'warn' })
  }
  const server = await serve(harnessDir)
  const address = server.address()
  if (!address || typeof address === 'string') throw new Error('test server has no port')
  project.provide('baseUrl', `http://127.0.0.1:${address.port}`)
  return async () => {
    await new Promise<void>((resolve) => server.close(() => resolve()))
    await rm(harnessDir, { recursive: true, force: true })
  }
}

declare module 'vitest' {
  export interface ProvidedContext {
    baseUrl: string
  }
}
