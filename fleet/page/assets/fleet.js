// The page: every account from the fleet's WebSocket, the totals, the filter and order, the
// chosen accounts and what is done to them.
"use strict";

const Page = {
  accounts: new Map(),   // name → the account as last told
  cards: new Map(),      // name → {text, card}
  picked: new Set(),
  order: [],
  socket: null,
  capabilities: {},
  renderQueued: false
};

const $ = (id) => document.getElementById(id);

function totals() {
  const counts = {playing: 0, waiting: 0, "sign-in": 0, stalled: 0, stopped: 0, other: 0};
  let battles = 0, exp = 0, anyToday = false;
  for (const a of Page.accounts.values()) {
    counts[groupOf(a)]++;
    if (typeof a.battles_today === "number") { battles += a.battles_today; anyToday = true; }
    if (typeof a.exp_today === "number") { exp += a.exp_today; anyToday = true; }
  }
  for (const group of ["playing", "waiting", "sign-in", "stalled", "stopped"])
    $("t-" + group).textContent = counts[group];
  $("t-battles").textContent = anyToday ? countText(battles) : "–";
  $("t-exp").textContent = anyToday ? countText(exp) : "–";
}

const sorters = {
  name: (a, b) => a.name.localeCompare(b.name, "zh-CN", {numeric: true}),
  phase: (a, b) => Words.groups.indexOf(groupOf(a)) - Words.groups.indexOf(groupOf(b)) || sorters.name(a, b),
  level: (a, b) => (b.level ?? -1) - (a.level ?? -1) || sorters.name(a, b),
  exp: (a, b) => (b.exp_per_hour ?? -1) - (a.exp_per_hour ?? -1) || sorters.name(a, b),
  today: (a, b) => (b.battles_today ?? -1) - (a.battles_today ?? -1) || sorters.name(a, b)
};

function shownAccounts() {
  const filter = $("filter").value;
  const list = [...Page.accounts.values()].filter((a) => filter === "all" || groupOf(a) === filter);
  return list.sort(sorters[$("sort").value] || sorters.name);
}

function render() {
  Page.renderQueued = false;
  totals();
  const shown = shownAccounts();
  const nodes = [];
  for (const a of shown) {
    const text = JSON.stringify(a);
    let kept = Page.cards.get(a.name);
    if (!kept || kept.text !== text || kept.picked !== Page.picked.has(a.name) ||
        kept.display !== !!Page.capabilities.sign_in_display) {
      const card = makeCard(a, Page.picked.has(a.name), !!Page.capabilities.sign_in_display);
      if (kept && kept.card.parentNode) kept.card.replaceWith(card);
      kept = {text, card, picked: Page.picked.has(a.name), display: !!Page.capabilities.sign_in_display};
      Page.cards.set(a.name, kept);
    }
    nodes.push(kept.card);
  }
  const order = shown.map((a) => a.name);
  if (order.join("\n") !== Page.order.join("\n")) {
    $("cards").replaceChildren(...nodes);
    Page.order = order;
  }
  $("empty").hidden = shown.length > 0;
  $("shown").textContent = "显示 " + shown.length + " / 共 " + Page.accounts.size + " 个";
  for (const name of Page.picked) if (!Page.accounts.has(name)) Page.picked.delete(name);
  const count = Page.picked.size;
  $("selected").textContent = count ? "已选 " + count + " 个账号" : "未选账号（勾选卡片左上角）";
  for (const button of document.querySelectorAll("#actions button")) button.disabled = count === 0;
  $("select-all").checked = shown.length > 0 && shown.every((a) => Page.picked.has(a.name));
  for (const total of document.querySelectorAll(".total[data-group]"))
    total.classList.toggle("chosen", total.dataset.group === $("filter").value);
  Detail.accountChanged(Page.accounts.get(Detail.name));
}

function renderSoon() {
  if (Page.renderQueued) return;
  Page.renderQueued = true;
  requestAnimationFrame(render);
}

function notice(text, bad) {
  const line = $("notice");
  line.textContent = text;
  line.classList.toggle("bad", !!bad);
  line.hidden = !text;
}

function setLink(text, lost) {
  $("link").textContent = text;
  $("link").classList.toggle("lost", !!lost);
}

function connect() {
  const scheme = location.protocol === "https:" ? "wss://" : "ws://";
  const socket = new WebSocket(scheme + location.host + "/ws/accounts");
  Page.socket = socket;
  socket.onopen = () => {
    setLink("已连接");
    if (Detail.name) Detail.watch();
  };
  socket.onmessage = (event) => {
    let message;
    try { message = JSON.parse(event.data); } catch (e) { return; }
    if (message.type === "accounts") {
      Page.accounts.clear();
      for (const a of message.accounts) Page.accounts.set(a.name, a);
    } else if (message.type === "changed") {
      for (const a of message.accounts) Page.accounts.set(a.name, a);
      for (const name of message.removed || []) { Page.accounts.delete(name); Page.cards.delete(name); }
    } else if (message.type === "log") {
      Detail.log(message);
      return;
    }
    renderSoon();
  };
  socket.onclose = () => {
    setLink("连接断开，正在重连…", true);
    // Without the cookie any more (the fleet restarted with a new token): the login form.
    fetch("/api/accounts", {credentials: "same-origin"}).then((answer) => {
      if (answer.status === 401) location.reload();
    }).catch(() => {});
    setTimeout(connect, 2000);
  };
}

async function act(action, names) {
  const label = document.querySelector('#actions button[data-action="' + action + '"]').textContent;
  const failed = [];
  await Promise.all(names.map(async (name) => {
    try {
      const answer = await fetch("/api/accounts/" + encodeURIComponent(name) + "/" + action,
                                 {method: "POST", credentials: "same-origin"});
      if (!answer.ok) failed.push(name);
    } catch (e) { failed.push(name); }
  }));
  if (failed.length) notice(label + "：" + failed.join("、") + " 没有成功", true);
  else notice("已对 " + names.length + " 个账号发出“" + label + "”");
}

async function loadPageState() {
  try {
    const answer = await fetch("/api/page", {credentials: "same-origin"});
    if (answer.ok) $("insecure").hidden = !(await answer.json()).insecure_http;
  } catch (e) { /* said at the next load */ }
}

async function loadCapabilities() {
  try {
    const answer = await fetch("/api/capabilities", {credentials: "same-origin"});
    if (answer.ok) Page.capabilities = await answer.json();
  } catch (e) { /* an older fleet: none */ }
  renderSoon();
}

async function openSignInDisplay(name) {
  try {
    const answer = await fetch("/api/accounts/" + encodeURIComponent(name) + "/sign-in-display",
                               {method: "POST", credentials: "same-origin"});
    if (!answer.ok) {
      const body = await answer.json().catch(() => ({}));
      notice("无法打开登录画面：" + (body.error || answer.status), true);
      return;
    }
    location.assign("/sign-in/" + encodeURIComponent(name));
  } catch (e) { notice("无法打开登录画面", true); }
}

function wire() {
  $("filter").addEventListener("change", render);
  $("sort").addEventListener("change", render);
  for (const total of document.querySelectorAll(".total[data-group]")) {
    total.addEventListener("click", () => {
      $("filter").value = $("filter").value === total.dataset.group ? "all" : total.dataset.group;
      render();
    });
  }
  $("select-all").addEventListener("change", () => {
    for (const a of shownAccounts()) {
      if ($("select-all").checked) Page.picked.add(a.name); else Page.picked.delete(a.name);
    }
    render();
  });
  for (const button of document.querySelectorAll("#actions button"))
    button.addEventListener("click", () => act(button.dataset.action, [...Page.picked]));
  $("cards").addEventListener("click", (event) => {
    const card = event.target.closest(".card");
    if (!card) return;
    const name = card.dataset.name;
    if (event.target.classList.contains("pick")) {
      if (event.target.checked) Page.picked.add(name); else Page.picked.delete(name);
      render();
    } else if (event.target.classList.contains("open")) {
      Detail.open(name);
    } else if (event.target.classList.contains("upload")) {
      Detail.open(name, true);
    } else if (event.target.classList.contains("sign-in")) {
      openSignInDisplay(name);
    }
  });
}

wire();
Detail.wire();
render();
loadPageState();
loadCapabilities();
connect();
