// The sign-in page: noVNC shows the account's private sign-in display, carried over the fleet's
// own WebSocket; once the display has ended, the page says how (kept, not kept, unused).
import RFB from '/novnc/core/rfb.js';

const account = document.body.dataset.account;
const status = document.getElementById('status');
const screen = document.getElementById('screen');
const state = '/api/accounts/' + encodeURIComponent(account) + '/sign-in-display';
const socket = (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host +
    '/ws/vnc/' + encodeURIComponent(account);

const endings = {
    'kept': '登录已保存，账号会接着玩。',
    'not-kept': '登录窗口已关闭，登录没有保存（请勾选“记住我”后再试）。',
    'failed': '登录窗口无法运行。',
    'unused': '登录窗口 10 分钟没有使用，已关闭。',
    'ended': '登录窗口已关闭。',
};

let viewer = null;

function show() {
    viewer = new RFB(screen, socket);
    viewer.scaleViewport = true;
    viewer.focusOnClick = true;
    viewer.addEventListener('connect', () => {
        status.textContent = '请在下面的窗口里登录';
        document.body.dataset.connected = 'yes';
    });
    viewer.addEventListener('disconnect', () => {
        document.body.dataset.connected = 'no';
        viewer = null;
        setTimeout(look, 1000);
    });
}

async function look() {
    try {
        const answer = await fetch(state, { credentials: 'same-origin', cache: 'no-store' });
        const told = await answer.json();
        if (told.open) {
            show();
            return;
        }
        status.textContent = endings[told.outcome] || '没有打开的登录窗口。';
        document.body.dataset.outcome = told.outcome || 'none';
        if (told.outcome !== 'kept')
            offerOpening();
    } catch (e) {
        setTimeout(look, 2000);
    }
}

// Opened from the account's page usually; here too, for an address kept on a phone.
function offerOpening() {
    const button = document.createElement('button');
    button.id = 'open';
    button.textContent = '打开登录窗口';
    button.addEventListener('click', async () => {
        button.remove();
        status.textContent = '正在打开登录窗口…';
        const answer = await fetch(state, { method: 'POST', credentials: 'same-origin' });
        if (answer.ok) {
            look();
            return;
        }
        const told = await answer.json().catch(() => ({}));
        status.textContent = told.error || '无法打开登录窗口';
    });
    status.after(button);
}

look();
